// SPDX-License-Identifier: MIT
// The boot of the headless runner under Node: the native program's command line and
// environment, taken from Node's own (Emscripten hands constructors no arguments, and gives the
// C library an environment of its own making), before any static object is constructed. There
// is no window here: without --headless the machine says so.
#include <emscripten.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host.h"

EM_JS(int, lumora_js_argument_count, (), { return arguments_.length; });
EM_JS(int, lumora_js_argument_size, (int i), { return lengthBytesUTF8(arguments_[i]) + 1; });
EM_JS(void, lumora_js_argument, (int i, char* out, int size),
      { stringToUTF8(arguments_[i], out, size); });

// Node's environment, one "NAME=VALUE" at a time.
EM_JS(int, lumora_js_variable_count, (), { return Object.keys(process.env).length; });
EM_JS(int, lumora_js_variable_size, (int i), {
    const name = Object.keys(process.env)[i];
    return lengthBytesUTF8(name + '=' + process.env[name]) + 1;
});
EM_JS(void, lumora_js_variable, (int i, char* out, int size), {
    const name = Object.keys(process.env)[i];
    stringToUTF8(name + '=' + process.env[name], out, size);
});

// The process's file mode mask: Emscripten's C library starts with one of its own, 0777, under
// which every file the program makes would be given no permissions at all.
EM_JS(int, lumora_js_umask, (), { return process.umask(); });

namespace {

// A text of Node's by index, through the JavaScript functions that measure and copy it.
std::string from_node(int i, int (*size)(int), void (*copy)(int, char*, int)) {
    std::string text(static_cast<size_t>(size(i)), '\0');
    copy(i, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

// Node's environment over the few variables Emscripten makes up (HOME, USER, LANG and the
// like, none of which the program reads): what the game reads (SOUND) is what native reads.
void take_environment() {
    const int count = lumora_js_variable_count();
    for (int i = 0; i < count; ++i) {
        const std::string variable = from_node(i, lumora_js_variable_size, lumora_js_variable);
        const size_t eq = variable.find('=');
        ::setenv(variable.substr(0, eq).c_str(), variable.substr(eq + 1).c_str(), 1);
    }
}

__attribute__((constructor(101))) void boot() {
    take_environment();
    ::umask(static_cast<mode_t>(lumora_js_umask()));
    int count = lumora_js_argument_count();
    std::vector<std::string> args(1, "lumora");
    for (int i = 0; i < count; ++i)
        args.push_back(from_node(i, lumora_js_argument_size, lumora_js_argument));
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    host::configure(host::parse_command_line(static_cast<int>(args.size()), argv.data()));
}

}  // namespace
