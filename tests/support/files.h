// Files for tests: whole files in and out, and scratch directories that go away with the test
// program.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The whole file, or "" when it cannot be read.
std::string slurp(const std::string& path);
// Its lines, without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// A fresh directory under $TMPDIR (else /tmp), named after `what`, removed when the test program
// ends.
std::string scratch_dir(const std::string& what = "test");

}  // namespace test_support
