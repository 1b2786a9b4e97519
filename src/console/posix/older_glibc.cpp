// Linked into the self-contained build only (static libstdc++ and libgcc): the two
// functions of glibc 2.35 and 2.36 that those runtimes call, defined here so that the
// program binds to these and runs on glibc 2.34. Both are as the originals behave.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

struct Search {
    std::uintptr_t address;
    dl_find_object* result;
    std::uintptr_t pageSize;
    bool untouched;
};

int searchObject(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    std::uintptr_t start = UINTPTR_MAX;
    std::uintptr_t end = 0;
    bool contains = false;
    const ElfW(Phdr)* handling = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        const std::uintptr_t low = info->dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD) {
            // The mapping begins at the page of the segment, as the loader maps it.
            const std::uintptr_t page = low & ~(search.pageSize - 1);
            if (page < start) start = page;
            if (low + header.p_memsz > end) end = low + header.p_memsz;
            if (search.address >= low && search.address < low + header.p_memsz) contains = true;
        } else if (header.p_type == DLFO_EH_SEGMENT_TYPE) {
            handling = &header;
        }
    }
    if (!contains) return 0;
    dl_find_object& result = *search.result;
    result = {};
    result.dlfo_map_start = reinterpret_cast<void*>(start);
    result.dlfo_map_end = reinterpret_cast<void*>(end);
    if (handling != nullptr) {
        result.dlfo_eh_frame = reinterpret_cast<void*>(info->dlpi_addr + handling->p_vaddr);
#if DLFO_STRUCT_HAS_EH_COUNT
        // Entries of the Arm exception index are two words each.
        result.dlfo_eh_count = static_cast<int>(handling->p_memsz / 8);
#endif
    }
#if DLFO_STRUCT_HAS_EH_DBASE
    // The base of data-relative pointers: the object's global offset table.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC) continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_PLTGOT) {
                result.dlfo_eh_dbase = reinterpret_cast<void*>(entry->d_un.d_ptr);
            }
        }
    }
#endif
    search.untouched = true;
    return 1;
}

}  // namespace

extern "C" int _dl_find_object(void* address, dl_find_object* result) noexcept {
    Search search{reinterpret_cast<std::uintptr_t>(address), result,
                  static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), false};
    dl_iterate_phdr(searchObject, &search);
    return search.untouched ? 0 : -1;
}

extern "C" std::uint32_t arc4random() noexcept {
    std::uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t have = 0;
    while (have < sizeof value) {
        const ssize_t got = getrandom(bytes + have, sizeof value - have, 0);
        if (got > 0) {
            have += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            std::abort();  // glibc's gives up the same way when the kernel has no randomness
        }
    }
    return value;
}
