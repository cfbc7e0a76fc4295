// The module's thread-local storage directory, which the loader reads to
// give every thread its copy of the module's __declspec(thread) data (here,
// the epoch of thread-safe statics). The compiler places that data in
// .tls$ sections; the linker sorts them between the two markers below, and
// writes the directory's address into the image when it finds _tls_used.
#include <windows.h>

extern "C" {

ULONG _tls_index = 0;

#pragma section(".tls", long, read, write)
#pragma section(".tls$ZZZ", long, read, write)
#pragma section(".CRT$XLA", long, read)
#pragma section(".CRT$XLZ", long, read)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK __xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK __xl_z = nullptr;

extern const IMAGE_TLS_DIRECTORY _tls_used = {
    reinterpret_cast<ULONG>(&_tls_start), reinterpret_cast<ULONG>(&_tls_end), reinterpret_cast<ULONG>(&_tls_index),
    reinterpret_cast<ULONG>(&__xl_a + 1),  0, 0};

}  // extern "C"

// The offset in the thread environment block of its TLS array, which the
// compiler's code for thread-local data reads through fs:.
asm(".globl __tls_array\n.set __tls_array, 44\n");
