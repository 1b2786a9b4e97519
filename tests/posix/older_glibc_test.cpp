// The self-contained build's own _dl_find_object gives the unwinder what glibc's gives,
// for the program, for libc and for an address in no object; arc4random gives varied
// words.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>

extern "C" int _dl_find_object(void* address, dl_find_object* result) noexcept;
extern "C" std::uint32_t arc4random() noexcept;

namespace {

using FindObject = int (*)(void*, dl_find_object*);

int localFunction() { return 1; }

TEST(OlderGlibc, FindObjectAnswersAsGlibc) {
    auto glibc = reinterpret_cast<FindObject>(dlvsym(RTLD_NEXT, "_dl_find_object", "GLIBC_2.35"));
    if (glibc == nullptr) GTEST_SKIP() << "this glibc has no _dl_find_object to compare with";
    static int localData = 0;
    void* addresses[] = {reinterpret_cast<void*>(&localFunction), &localData,
                         reinterpret_cast<void*>(&std::fputs), reinterpret_cast<void*>(16)};
    for (void* address : addresses) {
        dl_find_object ours{}, theirs{};
        const int ourAnswer = _dl_find_object(address, &ours);
        ASSERT_EQ(ourAnswer, glibc(address, &theirs)) << address;
        EXPECT_EQ(ourAnswer, address == addresses[3] ? -1 : 0) << address;
        if (ourAnswer != 0) continue;
        // The mapping holds the address; its bounds are glibc's own choice (per segment
        // for some images) and no unwinder reads them.
        EXPECT_LE(ours.dlfo_map_start, address) << address;
        EXPECT_GT(ours.dlfo_map_end, address) << address;
        EXPECT_EQ(ours.dlfo_eh_frame, theirs.dlfo_eh_frame) << address;
        // Not dlfo_eh_dbase (i386): glibc 2.36 answers the address of the DT_PLTGOT entry
        // in the dynamic section, not the table it names, which the unwinder wants.
#if DLFO_STRUCT_HAS_EH_COUNT
        EXPECT_EQ(ours.dlfo_eh_count, theirs.dlfo_eh_count) << address;
#endif
    }
}

TEST(OlderGlibc, ExceptionsUnwindThroughIt) {
    bool caught = false;
    try {
        throw 7;
    } catch (int value) {
        caught = value == 7;
    }
    EXPECT_TRUE(caught);
}

TEST(OlderGlibc, RandomWordsVary) {
    std::set<std::uint32_t> words;
    for (int i = 0; i < 8; ++i) words.insert(arc4random());
    EXPECT_GT(words.size(), 4u);
}

}  // namespace
