/*
 * Runs an HTML selection list inside a web browser widget and offers it to the host as an indexed
 * list control. The entries live in the page alone: counts, texts, cargo and selection are read
 * from and written to it on each call, through odocCombo, which UserControlInitialize binds.
 * Without that element, or when the page raises a RuntimeError, reads fall back to a default and
 * writes change nothing in the page. Page events are passed on as Qt signals. Sort is the
 * exception in its route, as it goes through another element of the same document.
 */
#include "shell/unicode/ctlUnicodeCombo.h"

#include "foundation/modGeneric.h"
#include "platform/core/RuntimeError.h"
#include "platform/web/JavaScriptString.h"

#include <QCoreApplication>

using platform::web::HTMLEventObj;

namespace {
const QString SearchText = QStringLiteral("searchText");
}

ctlUnicodeCombo::ctlUnicodeCombo(QWidget* parent) : UnicodeControl(QString(), parent) {
    // Press and release have separate key sets, so the filter first asks which of the two it has
    // been given.
    browser()->setKeyFilter([](const platform::web::WebBrowser::KeyStroke& k) {
        return k.release ? isBlockedKeyUp(k.keyCode, k.ctrl) : isBlockedKeyDown(k.keyCode, k.ctrl);
    });
}

// Ctrl is needed for N, O, L and F (78, 79, 76, 70), whereas F5 (116) and Backspace (8) are
// blocked with or without it: (70, false) passes, (8, false) does not.
bool ctlUnicodeCombo::isBlockedKeyDown(int keyCode, bool ctrl) {
    return (ctrl && (keyCode == 78 || keyCode == 79 || keyCode == 76 || keyCode == 70)) || keyCode == 116 ||
           keyCode == 8;
}

// Differs from the press set by one key: Ctrl with P (80) is blocked on release only.
bool ctlUnicodeCombo::isBlockedKeyUp(int keyCode, bool ctrl) {
    return (ctrl && (keyCode == 78 || keyCode == 79 || keyCode == 80 || keyCode == 76 || keyCode == 70)) ||
           keyCode == 116 || keyCode == 8;
}

// Binds the list in a fixed order: page, document handlers, element, element handlers, styling.
// m_Style and m_NoOfRows are read only here, so the host has to set them beforehand. Leaving early
// keeps odocCombo empty, and the other members then fall back to their defaults.
void ctlUnicodeCombo::UserControlInitialize() {
    odocCombo.reset();
    const bool loaded = loadPage(QStringLiteral("combobox.html"), QStringLiteral("-1 0 0 0"),
                                 [](const platform::web::HTMLElement& body) {
                                     body.setStyle(QStringLiteral("borderColor"), QStringLiteral("gray"));
                                     body.setStyle(QStringLiteral("fontSize"), QStringLiteral("11"));
                                     body.setStyle(QStringLiteral("fontFamily"), QStringLiteral("calibri"));
                                 });
    if (!loaded) {
        return;
    }
    on(QString(), QStringLiteral("keydown"), [](HTMLEventObj& e) {
        if (e.keyCode == 116) {
            blockKey(e);
        }
        if (isBlockedKeyDown(e.keyCode, e.ctrlKey)) {
            blockKey(e);
        }
    });
    // Cancels the browser's own context menu on the page.
    on(QString(), QStringLiteral("contextmenu"), [](HTMLEventObj& e) { e.returnValue = false; });
    odocCombo = bindElement(SearchText);
    if (!odocCombo) {
        return;
    }
    on(SearchText, QStringLiteral("keydown"), [this](HTMLEventObj& e) {
        if (isBlockedKeyDown(e.keyCode, e.ctrlKey)) {
            blockKey(e);
        }
        // Sent for blocked keys too, so the host still hears of them. The flag carries the state
        // of Ctrl, whatever the signal's parameter is called.
        Q_EMIT KeyDown(static_cast<std::int16_t>(e.keyCode), e.ctrlKey);
    });
    on(SearchText, QStringLiteral("keyup"), [this](HTMLEventObj& e) {
        if (isBlockedKeyUp(e.keyCode, e.ctrlKey)) {
            blockKey(e);
        }
        Q_EMIT KeyUp(static_cast<std::int16_t>(e.keyCode), e.ctrlKey);
    });
    on(SearchText, QStringLiteral("mousemove"), [this](HTMLEventObj&) { Q_EMIT MouseMove(); });
    on(SearchText, QStringLiteral("dblclick"), [this](HTMLEventObj& e) {
        Q_EMIT DoubleClick();
        e.returnValue = false;
    });
    // The index comes with the event itself, so no further read of the page is needed here.
    on(SearchText, QStringLiteral("change"), [this](HTMLEventObj& e) { Q_EMIT Change(e.selectedIndex); });

    browser()->waitForComplete();
    // Pending Qt events run here, so timers and host slots may be called while the list is bound
    // but not yet styled.
    QCoreApplication::processEvents();
    try {
        odocCombo->setStyle(QStringLiteral("fontSize"), QStringLiteral("13"));
        odocCombo->setStyle(QStringLiteral("fontFamily"), QStringLiteral("calibri"));
        // Style 1 turns the list into an open box of m_NoOfRows rows in which several entries can
        // be selected; any other style leaves the element as the page defines it.
        if (m_Style == 1) {
            odocCombo->setProperty(QStringLiteral("size"), m_NoOfRows);
            odocCombo->setProperty(QStringLiteral("multiple"), true);
        }
        odocCombo->setStyle(QStringLiteral("color"), QString::fromLatin1(TextColour));
    } catch (const platform::RuntimeError&) {
        odocCombo.reset();
    }
}

// Asks the page for the count each time. ListCount gives 0 for an unbound list or a failed read,
// so every index is then out of range.
bool ctlUnicodeCombo::inList(std::int32_t nIndex) {
    return nIndex >= 0 && nIndex < ListCount();
}

// When several entries are selected, this is the lowest of their indexes; IsSelected tells about
// the others.
std::int32_t ctlUnicodeCombo::ListIndex() {
    if (!odocCombo) {
        return 0;
    }
    try {
        return odocCombo->getProperty(QStringLiteral("selectedIndex")).toInt();
    } catch (const platform::RuntimeError&) {
        return 0;
    }
}

void ctlUnicodeCombo::setListIndex(std::int32_t value) {
    // -1 is let through because it clears the selection. An index past the end would do the same
    // in HTML, so it is refused: with three entries, 0 to 2 select, -1 clears and 3 changes
    // nothing.
    if (!odocCombo || (value != -1 && !inList(value))) {
        return;
    }
    try {
        odocCombo->setProperty(QStringLiteral("selectedIndex"), value);
    } catch (const platform::RuntimeError&) {
    }
}

QString ctlUnicodeCombo::ListCargo(std::int32_t nIndex) {
    if (nIndex < 0 || !odocCombo) {
        return {};
    }
    try {
        // Only negative indexes are refused up front; one past the end is left to fail in the
        // page, which saves reading the count first.
        return odocCombo->option(nIndex).getProperty(QStringLiteral("value")).toString();
    } catch (const platform::RuntimeError&) {
        return {}; // no entry at that index
    }
}

void ctlUnicodeCombo::setListCargo(std::int32_t nIndex, const QString& value) {
    if (nIndex < 0 || !odocCombo) {
        return;
    }
    try {
        odocCombo->option(nIndex).setProperty(QStringLiteral("value"), value);
    } catch (const platform::RuntimeError&) {
    }
}

QString ctlUnicodeCombo::ListText(std::int32_t nIndex) {
    if (nIndex < 0 || !odocCombo) {
        return {};
    }
    try {
        return odocCombo->option(nIndex).getProperty(QStringLiteral("textContent")).toString();
    } catch (const platform::RuntimeError&) {
        return {};
    }
}

void ctlUnicodeCombo::setListText(std::int32_t nIndex, const QString& value) {
    if (nIndex < 0 || !odocCombo) {
        return;
    }
    try {
        odocCombo->option(nIndex).setProperty(QStringLiteral("textContent"), value);
    } catch (const platform::RuntimeError&) {
    }
}

void ctlUnicodeCombo::ClearList() {
    if (!odocCombo) {
        return;
    }
    try {
        // Setting a selection list's length to 0 removes all its options, cargo included.
        odocCombo->setProperty(QStringLiteral("length"), 0);
    } catch (const platform::RuntimeError&) {
    }
}

// -1 means that nothing was added, either because no list is bound or because the page failed.
std::int32_t ctlUnicodeCombo::AddItem(const QString& sItem) {
    if (!odocCombo) {
        return -1;
    }
    try {
        return odocCombo->addOption(sItem);
    } catch (const platform::RuntimeError&) {
        return -1;
    }
}

// Later entries move down by one, so a loop that removes several should run from the highest index
// to the lowest.
void ctlUnicodeCombo::RemoveItem(std::int32_t nIndex) {
    if (!odocCombo || !inList(nIndex)) {
        return;
    }
    try {
        odocCombo->removeOption(nIndex);
    } catch (const platform::RuntimeError&) {
    }
}

bool ctlUnicodeCombo::Enabled() {
    if (!odocCombo) {
        return false;
    }
    try {
        return !odocCombo->getProperty(QStringLiteral("disabled")).toBool();
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

void ctlUnicodeCombo::SetEnabled(bool value) {
    if (!odocCombo) {
        return;
    }
    try {
        odocCombo->setProperty(QStringLiteral("disabled"), !value);
    } catch (const platform::RuntimeError&) {
    }
}

std::int32_t ctlUnicodeCombo::ListCount() {
    if (!odocCombo) {
        return 0;
    }
    try {
        return odocCombo->getProperty(QStringLiteral("length")).toInt();
    } catch (const platform::RuntimeError&) {
        return 0;
    }
}

void ctlUnicodeCombo::Sort() {
    if (!documentBound()) {
        return;
    }
    try {
        const auto action = browser()->Document().getElementById(QStringLiteral("ActionText"));
        if (action) {
            // The value has to be in place before the click, since the click is what sets the
            // page's script going.
            action->setProperty(QStringLiteral("value"), QStringLiteral("Aaa"));
            action->click();
        }
    } catch (const platform::RuntimeError&) {
    }
}

void ctlUnicodeCombo::SetSuperfocus() {
    tmrFocus()->start();
}

// Stops the timer so that one start gives one focus move; unlike in the text boxes, nothing is
// selected on arrival.
void ctlUnicodeCombo::tmrFocus_Timer() {
    tmrFocus()->stop();
    if (odocCombo) {
        moveFocusInto(*odocCombo, false, false);
    }
}

// Call it after UserControlInitialize, which paints the list in TextColour.
void ctlUnicodeCombo::setForeColor(std::int32_t value) {
    m_ForeColor = value;
    if (!odocCombo) {
        return;
    }
    try {
        odocCombo->setStyle(QStringLiteral("color"), modGeneric::ColorToHTML(value));
    } catch (const platform::RuntimeError&) {
    }
}

QString ctlUnicodeCombo::Text() {
    if (!odocCombo) {
        return keptText_;
    }
    try {
        // With nothing selected, options[-1] is undefined and the script returns an empty string.
        // A failed read leaves keptText_ as it was, so the last known text is returned.
        keptText_ =
            odocCombo->evaluate(QStringLiteral("var o=e.options[e.selectedIndex];return o?o.textContent:'';"))
                .toString();
    } catch (const platform::RuntimeError&) {
    }
    return keptText_;
}

void ctlUnicodeCombo::setText(const QString& value) {
    if (!odocCombo) {
        return;
    }
    keptText_ = value;
    try {
        // toJavaScriptString makes the value a script literal, so quotes in it cannot break the
        // script. The comparison is exact and stops at the first match: among "a", "b", "b", the
        // text "b" selects index 1. Without a match the selection stays as it is.
        odocCombo->evaluate(
            QStringLiteral("var t=") + platform::web::toJavaScriptString(value) +
            QStringLiteral(";for(var i=0;i<e.options.length;++i){if(e.options[i].textContent===t){"
                           "e.selectedIndex=i;break;}}"));
    } catch (const platform::RuntimeError&) {
    }
}

bool ctlUnicodeCombo::IsSelected(std::int32_t nIndex) {
    if (nIndex < 0 || !odocCombo) {
        return false;
    }
    try {
        return odocCombo->option(nIndex).getProperty(QStringLiteral("selected")).toBool();
    } catch (const platform::RuntimeError&) {
        return false;
    }
}
