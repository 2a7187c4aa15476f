// Writes the arguments it was started with to the file named by
// FV_ARGUMENT_ECHO_FILE, each followed by a NUL, so a test can see exactly
// what a started program received.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    const char* target = std::getenv("FV_ARGUMENT_ECHO_FILE");
    if (!target)
        return 2;
    const char* partial = std::getenv("FV_ARGUMENT_ECHO_PARTIAL");
    std::FILE* file = std::fopen(partial ? partial : target, "wb");
    if (!file)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    std::fclose(file);
    // Complete before it appears under its name.
    return partial ? (std::rename(partial, target) == 0 ? 0 : 1) : 0;
}
