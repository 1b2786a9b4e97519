// Counts a program's heap allocations where valgrind cannot run it (under qemu-user; a
// 32-bit x86 program, for want of that C library's debugging symbols). Preloaded
// (LD_PRELOAD), it writes "N allocs" at exit into the file KRELO_ALLOC_COUNT_FILE names.
// Every allocating entry of the C library is counted once a call, operator new among
// them, as it allocates through malloc.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<unsigned long> allocations{0};

void* counted(void* block) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

__attribute__((destructor)) void report() {
    const unsigned long count = allocations.load();
    const char* name = std::getenv("KRELO_ALLOC_COUNT_FILE");
    if (name == nullptr) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lu allocs\n", count);
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, static_cast<std::size_t>(length)) < 0) {
    }
    close(fd);
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return counted(__libc_malloc(size)); }
extern "C" void* calloc(std::size_t count, std::size_t size) {
    return counted(__libc_calloc(count, size));
}
extern "C" void* realloc(void* old, std::size_t size) { return counted(__libc_realloc(old, size)); }
extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}
extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    void* made = __libc_memalign(alignment, size);
    if (made == nullptr) return 12;  // ENOMEM
    *block = counted(made);
    return 0;
}
