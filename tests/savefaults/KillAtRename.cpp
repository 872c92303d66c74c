// A library the fault tests preload into the host program: the process kills
// itself (SIGKILL, as a crash or a power cut would stop it) at the first
// rename whose destination path ends with FERRULO_KILL_AT_RENAME, before the
// rename happens. At a rename whose destination ends with
// FERRULO_LOSE_AT_RENAME the file to be renamed is deleted first, as another
// process's clean-up of the folder would delete it, and the rename then
// fails as it would. Other renames pass to the C library. Processes the host
// starts do not load it.

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
bool endsWithVariable(const char* destination, const char* variable)
{
    const char* suffix = std::getenv(variable);
    if (suffix == nullptr || *suffix == '\0' || destination == nullptr)
        return false;
    const auto length = std::strlen(destination);
    const auto suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(destination + length - suffixLength, suffix) == 0;
}

// Kills the process at its stop point; deletes the file to be renamed (in
// `fromDir`, as renameat names it) at the point where it is lost.
void stopOrLoseAt(int fromDir, const char* from, const char* destination)
{
    if (endsWithVariable(destination, "FERRULO_KILL_AT_RENAME"))
        ::kill(::getpid(), SIGKILL);
    if (endsWithVariable(destination, "FERRULO_LOSE_AT_RENAME"))
        ::unlinkat(fromDir, from, 0);
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void forgetPreload()
{
    ::unsetenv("LD_PRELOAD");
}
} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    stopOrLoseAt(AT_FDCWD, from, to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    stopOrLoseAt(fromDir, from, to);
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned int flags) noexcept
{
    stopOrLoseAt(fromDir, from, to);
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}
