#pragma once
// A C source of realistic shape, in any size, for the benchmarks: braces, keyword
// lines, a switch, tabs and trailing blanks to trim, a GBK/UTF-8 comment.
#include <cstddef>
#include <string>

inline std::string SampleSource(size_t bytes) {
    static const char* kBlock =
        "/* A function of the usual shape. */\n"
        "static int parse(const char *s, int n)\n"
        "{\n"
        "\tint i, total = 0;\n"
        "\tfor (i = 0; i < n; i++)\n"
        "\t\ttotal += s[i];\n"
        "\tswitch (total & 3) {\n"
        "\tcase 0:\n"
        "\t\treturn -1;\n"
        "\tdefault:\n"
        "\t\tbreak;\n"
        "\t}\n"
        "   if (total > 100)\n"
        "\t{\n"
        "      while (total > 100)\n"
        "\t\t\ttotal /= 2;   \n"
        "\t}\n"
        "\telse\n"
        "\t\ttotal = 0; /* 中文注释 */\n"
        "\n"
        "\treturn total;\n"
        "}\n";
    std::string text;
    while (text.size() < bytes) text += kBlock;
    return text;
}
