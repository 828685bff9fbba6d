/*
 * Checks the runtime class registry for classes declared with the dynamic-creation and serial
 * macros. A class looked up by name reports the schema given to the macro and creates an object of
 * its own class. That object's kind-of chain follows the declared bases, and an unregistered name
 * gives null.
 */
#include "base/Object.h"
#include <gtest/gtest.h>
#include <memory>

namespace {
class BaseThing : public CObject {
    DECLARE_DYNCREATE(BaseThing)
};
class DerivedThing : public BaseThing {
    DECLARE_SERIAL(DerivedThing)
};
} // namespace
IMPLEMENT_DYNCREATE(BaseThing, CObject)
IMPLEMENT_SERIAL(DerivedThing, BaseThing, 3)

TEST(RuntimeClass, NamesKindOfAndCreation) {
    const CRuntimeClass* cls = CRuntimeClass::FromName("DerivedThing");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->m_wSchema, 3u);
    std::unique_ptr<CObject> obj(cls->CreateObject());
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, "DerivedThing");
    // IsKindOf walks upward through the bases to CObject; it never matches a derived class from a
    // base object.
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(BaseThing)));
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
    BaseThing base;
    EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(DerivedThing)));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}
