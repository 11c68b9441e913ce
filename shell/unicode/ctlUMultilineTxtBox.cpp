/*
 * Presents an HTML text area, shown in a web browser widget, to the host as a plain Qt control.
 * UserControlInitialize loads the page, attaches the handlers and writes the starting look; after
 * that, page events come back as Qt signals. The members share odocTextArea: while it is empty,
 * reads of the page answer with an empty or false value and writes leave the page alone. A
 * RuntimeError caught here ends the same way, so callers never see it.
 */
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include "foundation/modGeneric.h"
#include "platform/core/RuntimeError.h"

using platform::web::HTMLEventObj;

namespace {
const QString TextContent = QStringLiteral("TextContent");
// BeginInitialize and UserControlInitialize must name the same page, because loadPage picks up a
// started load only then.
const QString Page = QStringLiteral("TextArea.html");
} // namespace

ctlUMultilineTxtBox::ctlUMultilineTxtBox(QWidget* parent)
    : UnicodeControl(QStringLiteral("ctlUMultilineTxtBox"), parent) {
    // This filter judges keystrokes at the browser itself, in addition to the handlers that
    // UserControlInitialize attaches inside the page.
    browser()->setKeyFilter(
        [](const platform::web::WebBrowser::KeyStroke& k) { return isBlockedKey(k.keyCode, k.ctrl); });
}

// The numbers are the key codes of the capital letters: (75, true), Ctrl with K, is blocked, while
// (75, false) is ordinary typing and passes.
bool ctlUMultilineTxtBox::isBlockedKey(int keyCode, bool ctrl) {
    return ctrl && (keyCode == 75 || keyCode == 76 || keyCode == 78 || keyCode == 79);
}

void ctlUMultilineTxtBox::blockIfBrowserKey(HTMLEventObj& event) {
    if (isBlockedKey(event.keyCode, event.ctrlKey)) {
        blockKey(event);
    }
}

// The old element goes first, because the page about to load replaces the document it belongs to.
// The box then stays unbound until UserControlInitialize has run.
void ctlUMultilineTxtBox::BeginInitialize() {
    odocTextArea.reset();
    fitBrowser();
    startPage(Page);
}

// Each step needs the one before: handlers need a loaded page, and writes need a bound element. A
// failed load or a missing element ends the call with odocTextArea empty. m_HideBorder is read
// only here, so a later change shows after another call.
void ctlUMultilineTxtBox::UserControlInitialize() {
    odocTextArea.reset();
    fitBrowser();
    if (!loadPage(Page, QStringLiteral("-10 0 0 0"))) {
        return;
    }
    // The document's events, then the element's, each attached in one round trip.
    on(QString(), Handlers{{QStringLiteral("keypress"),
                            [this](HTMLEventObj& e) {
                                blockIfBrowserKey(e);
                                // Decided after the blocking above: a press whose key code is 0 by
                                // then is cancelled, any other goes through.
                                e.returnValue = e.keyCode != 0;
                            }},
                           {QStringLiteral("keydown"), [this](HTMLEventObj& e) { blockIfBrowserKey(e); }}});

    odocTextArea = bindElement(TextContent);
    if (!odocTextArea) {
        return;
    }
    on(TextContent, Handlers{{QStringLiteral("change"),
                              [this](HTMLEventObj& e) {
                                  Q_EMIT Change();
                                  e.returnValue = false;
                              }},
                             {QStringLiteral("focusin"),
                              [this](HTMLEventObj&) {
                                  // The handler outlives this call, so the element may have been
                                  // reset since. The placeholder and the select flag are read at
                                  // each focus, so later changes to them count.
                                  if (odocTextArea) {
                                      placeholderOnFocus(*odocTextArea, m_AutoDisplayText, m_SelectOnFocus);
                                  }
                              }},
                             {QStringLiteral("focusout"),
                              [this](HTMLEventObj&) {
                                  if (odocTextArea) {
                                      placeholderOnBlur(*odocTextArea, m_AutoDisplayText);
                                  }
                              }},
                             {QStringLiteral("keydown"),
                              [this](HTMLEventObj& e) { Q_EMIT KeyDown(e.keyCode, e.ctrlKey); }},
                             {QStringLiteral("keypress"), [](HTMLEventObj& e) { e.returnValue = true; }},
                             {QStringLiteral("keyup"), [this](HTMLEventObj& e) {
                                  // Read before the blocking, which may change the event, so that
                                  // KeyUp reports Ctrl as it arrived.
                                  const bool ctrl = e.ctrlKey;
                                  blockIfBrowserKey(e);
                                  Q_EMIT KeyUp(e.keyCode, ctrl);
                              }}});
    try {
        using Write = platform::web::HTMLElement::Write;
        odocTextArea->write({Write::style(QStringLiteral("borderWidth"),
                                          m_HideBorder ? QStringLiteral("0") : QStringLiteral("1")),
                             Write::property(QStringLiteral("value"), m_AutoDisplayText),
                             Write::style(QStringLiteral("color"), QString::fromLatin1(TextColour))});
    } catch (const platform::RuntimeError&) {
        // An element that refuses its starting look counts as unbound from here on.
        odocTextArea.reset();
    }
}

void ctlUMultilineTxtBox::setBackColor(std::int32_t value) {
    m_BackColor = value;
    if (odocTextArea) {
        try {
            odocTextArea->setStyle(QStringLiteral("backgroundColor"), modGeneric::ColorToHTML(value));
        } catch (const platform::RuntimeError&) {
        }
    }
}

QString ctlUMultilineTxtBox::Text() {
    if (!odocTextArea) {
        return {};
    }
    try {
        const QString value = odocTextArea->getProperty(QStringLiteral("value")).toString();
        // The placeholder is stored in the element as its real value and has to be filtered out:
        // with the placeholder "Notes", a value of "Notes" reads as empty, even if the user typed
        // it.
        return value == m_AutoDisplayText ? QString() : value;
    } catch (const platform::RuntimeError&) {
        return {};
    }
}

void ctlUMultilineTxtBox::setText(const QString& value) {
    if (!odocTextArea) {
        return;
    }
    try {
        // Empty text brings the placeholder back, which Text in turn reads as empty.
        odocTextArea->setProperty(QStringLiteral("value"), value.isEmpty() ? m_AutoDisplayText : value);
    } catch (const platform::RuntimeError&) {
    }
}

bool ctlUMultilineTxtBox::Enabled() {
    if (!odocTextArea) {
        return false;
    }
    try {
        return !odocTextArea->getProperty(QStringLiteral("disabled")).toBool();
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

void ctlUMultilineTxtBox::SetEnabled(bool value) {
    if (!odocTextArea) {
        return;
    }
    try {
        odocTextArea->setProperty(QStringLiteral("disabled"), !value);
    } catch (const platform::RuntimeError&) {
    }
}

bool ctlUMultilineTxtBox::ReadOnly() {
    try {
        return odocTextArea && odocTextArea->getProperty(QStringLiteral("readOnly")).toBool();
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

void ctlUMultilineTxtBox::setReadOnly(bool value) {
    try {
        if (odocTextArea) {
            odocTextArea->setProperty(QStringLiteral("readOnly"), value);
        }
    } catch (const platform::RuntimeError&) {
    }
}

// The focus moves only when the event loop delivers the tick; calling again before that restarts
// the wait.
void ctlUMultilineTxtBox::SetSuperfocus() {
    tmrFocus()->start();
}

void ctlUMultilineTxtBox::tmrFocus_Timer() {
    // A QTimer repeats unless it is single-shot, so stopping it here gives one focus move for each
    // start.
    tmrFocus()->stop();
    if (odocTextArea) {
        moveFocusInto(*odocTextArea, true, false);
    }
}
