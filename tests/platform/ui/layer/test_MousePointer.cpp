// Tests of the application's mouse pointer: one override, whatever the order of calls.

#include "platform/ui/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <vector>

using platform::ui::MousePointer;

namespace {

struct PointerCase {
    const char* name;
    std::vector<MousePointer> calls;
    MousePointer last;
};

// How many overrides Qt holds: each restore pops one.
int overrideDepth() {
    // Counting empties Qt's stack without the pointer layer knowing, so call it only after the
    // cursor itself has been checked. The limit of 100 ends the loop should the stack never run
    // empty.
    int depth = 0;
    while (QGuiApplication::overrideCursor() != nullptr && depth < 100) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}

} // namespace

TEST(MousePointer, OneOverrideWhateverTheOrderOfCalls) {
    // Each row starts from the default pointer. The repeated hourglass matters most: if every call
    // pushed an override, a single default would leave two of the three behind.
    const std::vector<PointerCase> cases = {
        {"hourglass then default", {MousePointer::Hourglass, MousePointer::Default}, MousePointer::Default},
        {"hourglass set three times then default",
         {MousePointer::Hourglass, MousePointer::Hourglass, MousePointer::Hourglass, MousePointer::Default},
         MousePointer::Default},
        {"default without override", {MousePointer::Default, MousePointer::Default}, MousePointer::Default},
        {"arrow then hourglass", {MousePointer::Arrow, MousePointer::Hourglass}, MousePointer::Hourglass},
        {"hourglass then arrow", {MousePointer::Hourglass, MousePointer::Arrow}, MousePointer::Arrow},
        {"default in between",
         {MousePointer::Hourglass, MousePointer::Default, MousePointer::Arrow, MousePointer::Arrow},
         MousePointer::Arrow},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (MousePointer p : c.calls) {
            platform::ui::setMousePointer(p);
        }
        EXPECT_EQ(platform::ui::mousePointer(), c.last);
        const QCursor* shown = QGuiApplication::overrideCursor();
        if (c.last == MousePointer::Default) {
            EXPECT_EQ(shown, nullptr);
        } else {
            // ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(shown, nullptr);
            // Knows two shapes only: any pointer in a row other than Default and Hourglass is
            // compared with the arrow.
            EXPECT_EQ(shown->shape(), c.last == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
        }
        // Clears up for the next row; the depth check then shows that no hidden override is left
        // under the one just removed.
        platform::ui::setMousePointer(MousePointer::Default);
        EXPECT_EQ(overrideDepth(), 0);
    }
}

TEST(MousePointer, OnlyOneEntryOnQtsOverrideStack) {
    platform::ui::setMousePointer(MousePointer::Hourglass);
    platform::ui::setMousePointer(MousePointer::Arrow);
    platform::ui::setMousePointer(MousePointer::Hourglass);
    // The count has popped the entry already, so the Default call below meets an empty stack and
    // must cope with that.
    EXPECT_EQ(overrideDepth(), 1);
    platform::ui::setMousePointer(MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
