// The composition the program chooses before its application object: software,
// unless whoever started it chose one.
#include "platform/ui/Composition.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets or removes a variable for the life of the object.
class Variable {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable.
    Variable(const char* name, std::optional<QByteArray> value) : name_(name), old_(read(name)) {
        set(value);
    }
    // A variable that was not set before is removed again, not left behind empty.
    ~Variable() { set(old_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
    // Keeps "not set" apart from "set but empty", which qgetenv alone would not.
    static std::optional<QByteArray> read(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name_, *value);
        } else {
            qunsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the test passes string
    // literals.
    const char* name_;
    std::optional<QByteArray> old_;
};

} // namespace

TEST(Composition, SoftwareUnlessWhoeverStartedTheProgramChoseOne) {
    struct Case {
        std::optional<QByteArray> gl, quick;
        bool chosen;
        std::optional<QByteArray> glAfter, quickAfter;
    };
    // An empty value counts as no choice. A single variable with a value is enough for both to be
    // left as they were: "xcb_egl" alone does not bring in "software".
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, "none", "software"},
        {"", "", true, "none", "software"},
        {"xcb_egl", std::nullopt, false, "xcb_egl", std::nullopt},
        {std::nullopt, "rhi", false, std::nullopt, "rhi"},
        {"none", "software", false, "none", "software"},
    };
    for (const Case& c : cases) {
        // Both objects end with the round, so no row sees the values of the one before.
        const Variable gl("QT_XCB_GL_INTEGRATION", c.gl);
        const Variable quick("QT_QUICK_BACKEND", c.quick);
        EXPECT_EQ(platform::ui::ChooseSoftwareComposition(), c.chosen) << c.gl.value_or("-").constData();
        EXPECT_EQ(Variable::read("QT_XCB_GL_INTEGRATION"), c.glAfter);
        EXPECT_EQ(Variable::read("QT_QUICK_BACKEND"), c.quickAfter);
    }
}
