// SPDX-License-Identifier: MIT
// The boot of the headless runner under Node: the native program's command line, taken from
// Node's own (Emscripten hands constructors no arguments), before any static object is
// constructed. There is no window here: without --headless the machine says so.
#include <emscripten.h>

#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host.h"

EM_JS(int, lumora_js_argument_count, (), { return arguments_.length; });
EM_JS(int, lumora_js_argument_size, (int i), { return lengthBytesUTF8(arguments_[i]) + 1; });
EM_JS(void, lumora_js_argument, (int i, char* out, int size),
      { stringToUTF8(arguments_[i], out, size); });

namespace {

__attribute__((constructor(101))) void boot() {
    int count = lumora_js_argument_count();
    std::vector<std::string> args(1, "lumora");
    for (int i = 0; i < count; ++i) {
        std::string arg(static_cast<size_t>(lumora_js_argument_size(i)), '\0');
        lumora_js_argument(i, arg.data(), static_cast<int>(arg.size()));
        arg.resize(arg.size() - 1);
        args.push_back(arg);
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    host::configure(host::parse_command_line(static_cast<int>(args.size()), argv.data()));
}

}  // namespace
