// The Microsoft-ABI build's own runtime (port/msvc_abi/runtime), which
// every module of that build links in place of Microsoft's static
// libraries: guarded statics, operator new, type_info, facets and the stack
// cookie, each as the compiler's and the library's code rely on it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <locale>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

std::atomic<int> Initializations{0};

int InitializedOnce() {
  static const int value = [] {
    ++Initializations;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 42;
  }();
  return value;
}

TEST(MsvcAbiRuntime, ALocalStaticIsInitializedOnceWhileThreadsWait) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (InitializedOnce() != 42) ++wrong;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Initializations.load(), 1);
  EXPECT_EQ(wrong.load(), 0);
}

int Attempts = 0;

int InitializedOnSecondAttempt() {
  static const int value = [] {
    if (++Attempts == 1) throw std::runtime_error("first attempt");
    return Attempts;
  }();
  return value;
}

TEST(MsvcAbiRuntime, AStaticWhoseInitializerThrewIsTriedAgain) {
  EXPECT_THROW(InitializedOnSecondAttempt(), std::runtime_error);
  EXPECT_EQ(InitializedOnSecondAttempt(), 2);
  EXPECT_EQ(InitializedOnSecondAttempt(), 2);
}

TEST(MsvcAbiRuntime, NewThrowsBadAllocWhenMemoryRunsOutAndNothrowNewAnswersNull) {
  const std::size_t tooMuch = std::numeric_limits<std::size_t>::max() - 4096;
  EXPECT_THROW((void)::operator new(tooMuch), std::bad_alloc);
  EXPECT_EQ(::operator new(tooMuch, std::nothrow), nullptr);
  EXPECT_THROW((void)std::vector<double>(std::vector<double>().max_size()), std::bad_alloc);
}

struct alignas(64) CCacheLine {
  unsigned char Bytes[64];
};

TEST(MsvcAbiRuntime, OverAlignedNewKeepsTheAlignment) {
  std::vector<CCacheLine*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(new CCacheLine());
  for (CCacheLine* block : blocks) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    delete block;
  }
}

}  // namespace

// Named, since Wine's undecorator does not know the anonymous namespace's
// newer decoration.
namespace msvc_runtime_test {
struct CBase {
  virtual ~CBase() = default;
};
struct CDerived : CBase {};
}  // namespace msvc_runtime_test

namespace {

TEST(MsvcAbiRuntime, TypeInfoNamesAndComparesTypes) {
  const msvc_runtime_test::CDerived derived;
  const msvc_runtime_test::CBase& base = derived;
  EXPECT_EQ(typeid(base), typeid(msvc_runtime_test::CDerived));
  EXPECT_NE(typeid(base), typeid(msvc_runtime_test::CBase));
  EXPECT_STREQ(typeid(base).name(), "struct msvc_runtime_test::CDerived");
  EXPECT_STREQ(typeid(base).raw_name(), ".?AUCDerived@msvc_runtime_test@@");
  EXPECT_EQ(typeid(base).hash_code(), typeid(msvc_runtime_test::CDerived).hash_code());
}

TEST(MsvcAbiRuntime, LocaleFacetsMadeOnFirstUseServeStreams) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << 1234567.5 << ' ' << std::use_facet<std::numpunct<char>>(out.getloc()).decimal_point();
  EXPECT_EQ(out.str(), "1.23457e+06 .");
}

// Every exception object made is destroyed once: the thrown one, the
// exception_ptr's copy and the copy a rethrow throws, whichever owner goes
// last.
int Made = 0;
int Destroyed = 0;

struct CCounted : std::runtime_error {
  CCounted() : std::runtime_error("counted") { ++Made; }
  CCounted(const CCounted& other) : std::runtime_error(other) { ++Made; }
  ~CCounted() override { ++Destroyed; }
};

TEST(MsvcAbiRuntime, ARethrownExceptionIsDestroyedOnceWhoeverOwnsItLast) {
  Made = Destroyed = 0;
  {
    std::exception_ptr error;
    try {
      throw CCounted();
    } catch (...) {
      error = std::current_exception();
    }
    for (int round = 0; round < 3; ++round) {
      try {
        std::rethrow_exception(error);
      } catch (const CCounted& caught) {
        EXPECT_STREQ(caught.what(), "counted");
      }
    }
    // The rethrow's parameter is the last owner here.
    try {
      std::rethrow_exception(std::move(error));
    } catch (const CCounted& caught) {
      EXPECT_STREQ(caught.what(), "counted");
    }
  }
  EXPECT_GT(Made, 0);
  EXPECT_EQ(Destroyed, Made);
}

extern "C" std::uintptr_t __security_cookie;

TEST(MsvcAbiRuntime, TheStackCookieIsSetAtStartUp) {
  EXPECT_NE(__security_cookie, 0xBB40E64Eu);
  EXPECT_NE(__security_cookie & 0xFFFF0000u, 0u);
}

}  // namespace
