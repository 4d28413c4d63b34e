// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include "cli/quote.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/standard_output.h"
#include "git_version.h"

namespace cli {
namespace {

// The GNU form: the name and version on the first line, for scripts to read; then, in a build
// from a git checkout, what git says of it (two builds of one version differ there); then the
// terms, with the copyright holder as LICENSE names it.
void print_version(const char* program) {
    std::printf("%s (Lumora) %s\n", program, version());
    if (LUMORA_GIT[0] != '\0') std::printf("Built from git %s\n", LUMORA_GIT);
    std::printf(
        "Copyright (C) 2026 The Lumora developers\n"
        "License MIT: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n");
}

// `lost`: the errno of a write that failed, if one did.
[[noreturn]] void finish(const char* program, int lost) {
    const bool written = close_standard_output(program, lost);
    std::fflush(stderr);
    std::_Exit(written ? 0 : kStatusStandardOutput);
}

// Matches the whole name, dashes included. The pointer leads into the caller's list, so it may be
// used only while that list lives.
const Option* find(std::initializer_list<Option> options, const std::string& name) {
    for (const Option& o : options) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

}  // namespace

const char* version() {
    return LUMORA_VERSION;
}

void usage_error(const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", program, what.c_str(), program);
    // _Exit need not flush open streams, so the line is pushed out first.
    std::fflush(stderr);
    std::_Exit(2);
}

CommandLine read(int argc, char** argv, const char* program, const char* help,
                 std::initializer_list<Option> options) {
    check_standard_output_at_exit(program);
    CommandLine line;
    bool want_help = false, want_version = false, operands_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (operands_only || arg == "-" || arg.empty() || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operands_only = true;
            continue;
        }
        std::string name = arg, value;
        const size_t eq = arg.find('=');
        const bool inline_value = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inline_value) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool help_or_version = name == "--help" || name == "-h" || name == "--version";
        const Option* option = help_or_version ? nullptr : find(options, name);
        if (!help_or_version && !option)
            usage_error(program, "unknown option '" + quote(name) + "'");
        if (help_or_version || !option->value) {
            if (inline_value) usage_error(program, "option '" + quote(name) + "' takes no value");
            if (name == "--version") {
                want_version = true;
            } else if (help_or_version) {
                want_help = true;
            } else {
                line.options.push_back({name, ""});
            }
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                usage_error(program, "option '" + name + "' needs " + option->value);
            value = argv[++i];
        } else if (value.empty()) {
            usage_error(program, "option '" + name + "' needs " + option->value);
        }
        line.options.push_back({name, value});
    }
    // A help longer than the stream's buffer goes out as it is written: why a write failed is
    // known only then.
    if (want_help) {
        errno = 0;
        const bool written = std::fputs(help, stdout) != EOF;
        finish(program, written ? 0 : errno);
    }
    if (want_version) {
        errno = 0;
        print_version(program);
        finish(program, std::ferror(stdout) ? errno : 0);
    }
    return line;
}

}  // namespace cli
