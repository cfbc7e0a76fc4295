// The adapters' conversion of the function object: the same pointer as the
// full dynamic cast for every kind of object that can arrive as a
// CSysFuncBase.

#include "runtime/system_funcs_cast.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"

namespace {

// No data object: the stand-in host observes nothing on these.
class CDerivedFuncs : public CSystemFuncs {
 public:
  CDerivedFuncs() : CSystemFuncs(nullptr) {}
};

// Two levels below CSystemFuncs, so comparing the object's exact type with CSystemFuncs, or with
// one known subclass, would miss it, while the dynamic cast still finds the base.
class CTwiceDerivedFuncs : public CDerivedFuncs {};

// Shares the CSysFuncBase root but holds no CSystemFuncs, so the cast has to answer null.
class COtherFuncs : public CSysFuncBase {
 public:
  COtherFuncs() : CSysFuncBase(nullptr) {}
};

// Two CSysFuncBase subobjects, one of them inside CSystemFuncs: from the
// other one the cast crosses over, and the pointer moves.
class CTwoBasesFuncs : public COtherFuncs, public CSystemFuncs {
 public:
  // The COtherFuncs base is built by its own default constructor, so both CSysFuncBase subobjects
  // start with a null data object.
  CTwoBasesFuncs() : CSystemFuncs(nullptr) {}
};

// One kind of object to cast. The object is built inside with, which calls the check it is handed,
// so the object lives on that function's stack just as long as the check needs it.
struct CastCase {
  // Also becomes the test's name, so it has to be unique in the list and hold only characters
  // GoogleTest accepts in names.
  const char* what;
  // The object as the adapters receive it, and the CSystemFuncs it holds
  // (null for none).
  std::function<void(const std::function<void(CSysFuncBase*, CSystemFuncs*)>&)> with;
};

class SystemFuncsCastTest : public ::testing::TestWithParam<CastCase> {};

TEST_P(SystemFuncsCastTest, EqualsTheDynamicCast) {
  GetParam().with([](CSysFuncBase* funcs, CSystemFuncs* expected) {
    // Checked twice: against the pointer the case worked out by ordinary conversions, and against
    // the language's own cast, so a wrong expectation in the table shows up too.
    EXPECT_EQ(AsSystemFuncs(funcs), expected);
    EXPECT_EQ(AsSystemFuncs(funcs), dynamic_cast<CSystemFuncs*>(funcs));
  });
}

// The last argument names each instance after its case, as in
// Objects/SystemFuncsCastTest.EqualsTheDynamicCast/ExactClass, so a failure tells which kind of
// object broke.
INSTANTIATE_TEST_SUITE_P(Objects, SystemFuncsCastTest,
                         ::testing::Values(CastCase{"ExactClass",
                                                    [](const auto& check) {
                                                      // Declared before funcs, so that it is destroyed
                                                      // after the object holding its address.
                                                      CQvBaseData data;
                                                      CSystemFuncs funcs(&data);
                                                      check(&funcs, &funcs);
                                                    }},
                                           CastCase{"DerivedOnce",
                                                    [](const auto& check) {
                                                      CDerivedFuncs funcs;
                                                      check(&funcs, &funcs);
                                                    }},
                                           CastCase{"DerivedTwice",
                                                    [](const auto& check) {
                                                      CTwiceDerivedFuncs funcs;
                                                      check(&funcs, &funcs);
                                                    }},
                                           CastCase{"UnrelatedSubclass",
                                                    [](const auto& check) {
                                                      COtherFuncs funcs;
                                                      check(&funcs, nullptr);
                                                    }},
                                           CastCase{"BaseItself",
                                                    [](const auto& check) {
                                                      // An object of the root class alone: the pointer is
                                                      // valid, but there is nothing derived to find, so
                                                      // null is expected.
                                                      CSysFuncBase funcs(nullptr);
                                                      check(&funcs, nullptr);
                                                    }},
                                           CastCase{"TwoBasesThroughTheHostOne",
                                                    [](const auto& check) {
                                                      CTwoBasesFuncs funcs;
                                                      // Converting &funcs straight to CSysFuncBase* would
                                                      // be ambiguous, as the object has two of them; going
                                                      // through CSystemFuncs picks the one inside it.
                                                      CSystemFuncs* system = &funcs;
                                                      check(static_cast<CSysFuncBase*>(system), system);
                                                    }},
                                           CastCase{"TwoBasesThroughTheOtherOne",
                                                    [](const auto& check) {
                                                      CTwoBasesFuncs funcs;
                                                      COtherFuncs* other = &funcs;
                                                      CSystemFuncs* system = &funcs;
                                                      // The CSysFuncBase inside COtherFuncs, which is no
                                                      // base of CSystemFuncs; only a cast that looks at
                                                      // the whole object can get from here to system.
                                                      CSysFuncBase* base = other;
                                                      // The subobjects lie apart, so the cast must move the pointer.
                                                      ASSERT_NE(static_cast<void*>(base), static_cast<void*>(system));
                                                      check(base, system);
                                                    }},
                                           CastCase{"Null", [](const auto& check) { check(nullptr, nullptr); }}),
                         [](const auto& test) { return std::string(test.param.what); });

}  // namespace
