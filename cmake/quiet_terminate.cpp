// The default terminate handler of the release DLL, in place of libstdc++'s verbose one, which
// writes the demangled type of the escaping exception to standard error before it aborts. This one
// only aborts, as libstdc++ configured with --disable-libstdcxx-verbose does; being defined here,
// the library's handler and the demangler that it calls are not linked in.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}
