/*
 * Wraps a single HTML text field in a web browser widget and lets the host use it like a Qt text
 * box. UserControlInitialize chooses one of three pages, binds its field to odocTextBox and
 * attaches handlers that turn page events into signals. The other members work on that field:
 * unbound or failing, it reads as empty or disabled, and writes leave it unchanged. The suggestion
 * list takes another path, through a helper element of the page.
 */
#include "shell/unicode/ctlUnicodeTextBox.h"

#include "foundation/modGeneric.h"
#include "platform/core/RuntimeError.h"

using platform::web::HTMLEventObj;

ctlUnicodeTextBox::ctlUnicodeTextBox(QWidget* parent)
    : UnicodeControl(QStringLiteral("ctlUnicodeTextBox"), parent) {
    // Set once for the browser, so it holds whichever page is loaded later.
    browser()->setKeyFilter(
        [](const platform::web::WebBrowser::KeyStroke& k) { return isBlockedKey(k.keyCode, k.ctrl); });
}

// Ctrl matters for the letters only: (77, true), Ctrl with M, is blocked and (77, false) passes,
// while 116 is blocked either way.
bool ctlUnicodeTextBox::isBlockedKey(int keyCode, bool ctrl) {
    return (ctrl && (keyCode == 77 || keyCode == 78 || keyCode == 79 || keyCode == 76)) || keyCode == 116;
}

// Settings that choose the page or the border must be made before this call. The field stays
// unbound if the page does not load, the element is missing or the first styling fails.
void ctlUnicodeTextBox::UserControlInitialize() {
    odocTextBox.reset();
    fitBrowser();
    // ShareText wins over AutoComplete: with both set, "TextArea.html" is loaded.
    page_ = m_ShareText      ? QStringLiteral("TextArea.html")
            : m_AutoComplete ? QStringLiteral("autocomplete.html")
                             : QStringLiteral("searchbox.html");
    const QString id = m_ShareText ? QStringLiteral("TextContent") : QStringLiteral("searchText");
    // The flag serves one call and is cleared before loading, so even a failed load uses it up.
    // Page and id must both be chosen above this line, or they would not match.
    m_ShareText = false;
    if (!loadPage(page_, QStringLiteral("-10 0 0 0"))) {
        return;
    }
    on(QString(), QStringLiteral("keydown"), [](HTMLEventObj& e) {
        if (isBlockedKey(e.keyCode, e.ctrlKey)) {
            blockKey(e);
        }
    });
    odocTextBox = bindElement(id);
    if (!odocTextBox) {
        return;
    }
    on(id, QStringLiteral("change"), [this](HTMLEventObj& e) {
        Q_EMIT Change();
        e.returnValue = false;
    });
    on(id, QStringLiteral("focusin"), [this](HTMLEventObj&) {
        // The field may have been reset after the handler was attached, as happens when the
        // styling below fails.
        if (odocTextBox) {
            placeholderOnFocus(*odocTextBox, m_AutoDisplayText, m_SelectOnFocus);
        }
    });
    on(id, QStringLiteral("focusout"), [this](HTMLEventObj&) {
        if (odocTextBox) {
            placeholderOnBlur(*odocTextBox, m_AutoDisplayText);
        }
    });
    on(id, QStringLiteral("keydown"), [this](HTMLEventObj& e) { Q_EMIT KeyDown(e.keyCode, e.ctrlKey); });
    on(id, QStringLiteral("keyup"), [this](HTMLEventObj& e) { Q_EMIT KeyUp(e.keyCode, e.ctrlKey); });
    try {
        odocTextBox->setStyle(QStringLiteral("borderWidth"),
                              m_HideBorder ? QStringLiteral("0") : QStringLiteral("1"));
        odocTextBox->setStyle(QStringLiteral("height"), QStringLiteral("90%"));
        // The placeholder goes in as the field's value, which is why Text has to compare against
        // it.
        odocTextBox->setProperty(QStringLiteral("value"), m_AutoDisplayText);
        odocTextBox->setStyle(QStringLiteral("color"), QString::fromLatin1(TextColour));
    } catch (const platform::RuntimeError&) {
        odocTextBox.reset();
    }
}

QString ctlUnicodeTextBox::Text() {
    if (!odocTextBox) {
        return {};
    }
    try {
        const QString value = odocTextBox->getProperty(QStringLiteral("value")).toString();
        // With the placeholder "Search", a field holding "Search" reads as empty and one holding
        // "Search me" reads in full.
        return value == m_AutoDisplayText ? QString() : value;
    } catch (const platform::RuntimeError&) {
        return {};
    }
}

void ctlUnicodeTextBox::setText(const QString& value) {
    if (!odocTextBox) {
        return;
    }
    try {
        odocTextBox->setProperty(QStringLiteral("value"), value.isEmpty() ? m_AutoDisplayText : value);
    } catch (const platform::RuntimeError&) {
    }
}

bool ctlUnicodeTextBox::Enabled() {
    if (!odocTextBox) {
        return false;
    }
    try {
        return !odocTextBox->getProperty(QStringLiteral("disabled")).toBool();
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

void ctlUnicodeTextBox::SetEnabled(bool value) {
    if (!odocTextBox) {
        return;
    }
    try {
        odocTextBox->setProperty(QStringLiteral("disabled"), !value);
    } catch (const platform::RuntimeError&) {
    }
}

// Needs a bound field: before that, the call is dropped and the limit is not even stored.
void ctlUnicodeTextBox::setMaxLength(std::int32_t value) {
    if (!odocTextBox) {
        return;
    }
    try {
        // 0 or less means no limit (a field limited to 0 characters would
        // take no text at all; a negative limit is refused by the engine).
        if (value > 0) {
            odocTextBox->setProperty(QStringLiteral("maxLength"), value);
        } else {
            // The script property is written maxLength but the HTML attribute maxlength; removing
            // the attribute lifts a limit set through the property.
            odocTextBox->call(QStringLiteral("removeAttribute"), {QStringLiteral("maxlength")});
        }
        // Stored only once the page has accepted the change, so MaxLength keeps the previous limit
        // after a failure. A value of 20 sets a limit of 20; a later -1 removes it and is kept as
        // -1.
        m_MaxLength = value;
    } catch (const platform::RuntimeError&) {
    }
}

// The number is stored in any case, but the colour reaches the page only while the field is bound.
void ctlUnicodeTextBox::setBackColor(std::int32_t value) {
    m_BackColor = value;
    if (odocTextBox) {
        try {
            odocTextBox->setStyle(QStringLiteral("backgroundColor"), modGeneric::ColorToHTML(value));
        } catch (const platform::RuntimeError&) {
        }
    }
}

void ctlUnicodeTextBox::setAutoCompleteList(const QString& value) {
    m_AutoCompleteList = value;
    // Before a document is bound the list is only stored, so call this after
    // UserControlInitialize. An empty list is stored too, but the page is not told.
    if (!documentBound() || value.isEmpty()) {
        return;
    }
    try {
        const auto action = browser()->Document().getElementById(QStringLiteral("ActionText"));
        if (action) {
            // Written before the click, so that the page's script finds the new list when the
            // click starts it.
            action->setProperty(QStringLiteral("value"), value);
            action->click();
        }
    } catch (const platform::RuntimeError&) {
    }
}

void ctlUnicodeTextBox::SetSuperfocus() {
    tmrFocus()->start();
}

void ctlUnicodeTextBox::tmrFocus_Timer() {
    tmrFocus()->stop();
    if (odocTextBox) {
        // Selects the text and, unlike the multi-line box, asks moveFocusInto to stop at the first
        // failure.
        moveFocusInto(*odocTextBox, true, true);
    }
}
