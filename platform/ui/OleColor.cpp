#include "platform/ui/OleColor.h"

#include <QApplication>
#include <QPalette>

namespace platform::ui {
namespace {

// The desktop palette's counterpart of each system colour index. Indices
// without a close counterpart fall back to the nearest role.
QColor systemColor(int index) {
    const QPalette p = QApplication::palette();
    switch (index) {
    case 1:  // desktop
    case 12: // application workspace
        return p.color(QPalette::Dark);
    case 2:  // active title bar
    case 13: // selected item
    case 26: // hot-tracked item
    case 27:
    case 29:
        return p.color(QPalette::Active, QPalette::Highlight);
    case 3: // inactive title bar
    case 28:
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case 5: // window background
    case 0: // scroll bar
        return p.color(QPalette::Base);
    case 6: // window frame
    case 10:
    case 11:
        return p.color(QPalette::Mid);
    case 4: // menu
    case 30:
        return p.color(QPalette::Window);
    case 7: // menu text
    case 8: // window text
        return p.color(QPalette::WindowText);
    case 9:  // title text
    case 14: // selected item text
        return p.color(QPalette::Active, QPalette::HighlightedText);
    case 15: // button face
        return p.color(QPalette::Button);
    case 16: // button shadow
        return p.color(QPalette::Mid);
    case 17: // disabled text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return p.color(QPalette::ButtonText);
    case 19: // inactive title text
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: // button highlight
        return p.color(QPalette::Light);
    case 21: // dark 3D shadow
        return p.color(QPalette::Shadow);
    case 22: // light 3D edge
        return p.color(QPalette::Midlight);
    case 23: // tooltip text
        return p.color(QPalette::ToolTipText);
    case 24: // tooltip background
        return p.color(QPalette::ToolTipBase);
    default:
        return p.color(QPalette::Button);
    }
}

} // namespace

QColor toQColor(OleColor c) {
    if (c == OleColorNone) {
        return {};
    }
    if (isSystemColor(c)) {
        return systemColor(int(c & 0xFF));
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

OleColor fromQColor(const QColor& c) {
    return OleRGB(c.red(), c.green(), c.blue());
}

} // namespace platform::ui
