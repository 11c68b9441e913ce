/*
 * Hosts one of the program's own pages in a browser widget and gives controls a common way to work
 * with its elements. loadPage navigates, waits and styles the body; startPage can begin the same
 * navigation earlier, so that loadPage merely has to wait for it. Until a load has succeeded,
 * documentBound_ keeps bindElement from handing out elements. The remaining helpers attach guarded
 * event handlers, keep a hint text in an input's value, move the focus into the page and fit the
 * browser to the control.
 */
#include "shell/unicode/UnicodeControl.h"

#include "foundation/ProgramState.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>

using platform::web::HTMLElement;
using platform::web::HTMLEventObj;
using platform::web::WebBrowser;

UnicodeControl::UnicodeControl(QString className, QWidget* parent)
    : QWidget(parent), className_(std::move(className)),
      browser_(new WebBrowser(WebBrowser::Content::ProgramPages, this)) {
    // Prepared here but not started; once started it repeats every 100 ms until it is stopped.
    tmrFocus_.setInterval(100);
    tmrFocus_.setSingleShot(false);
    connect(&tmrFocus_, &QTimer::timeout, this, [this] { tmrFocus_Timer(); });
    browser_->setGeometry(rect());
}

bool UnicodeControl::loadPage(const QString& page, const QString& bodyMargin,
                              const std::function<void(const HTMLElement&)>& extraBody) {
    documentBound_ = false;
    const QString address = ProgramState.strResourcesPath + page;
    // A page already begun by startPage is not navigated to again, which would throw away the
    // progress made; a different page replaces it.
    if (address != startedAddress_) {
        browser_->Navigate(address);
    }
    // The head start counts once: a later loadPage of the same page navigates afresh.
    startedAddress_.clear();
    if (!browser_->waitForComplete()) {
        return false;
    }
    documentBound_ = true;
    browser_->waitForComplete();
    QCoreApplication::processEvents();
    try {
        const HTMLElement body = browser_->Document().body();
        body.write({HTMLElement::Write::style(QStringLiteral("borderWidth"), QStringLiteral("0")),
                    HTMLElement::Write::style(QStringLiteral("margin"), bodyMargin),
                    HTMLElement::Write::attribute(QStringLiteral("Scroll"), QStringLiteral("no"))});
        // Runs inside the same try, so a RuntimeError from the caller's step is dropped too and
        // the load still counts as done.
        if (extraBody) {
            extraBody(body);
        }
    } catch (const platform::RuntimeError&) {
        // A page without a body keeps its own look.
    }
    return true;
}

void UnicodeControl::startPage(const QString& page) {
    // The old document is on its way out, so its elements are no longer given out.
    documentBound_ = false;
    startedAddress_ = ProgramState.strResourcesPath + page;
    browser_->Navigate(startedAddress_);
}

std::optional<HTMLElement> UnicodeControl::bindElement(const QString& id) {
    if (!documentBound_) {
        return std::nullopt;
    }
    return browser_->Document().getElementById(id);
}

void UnicodeControl::on(const QString& elementId, const QString& type,
                        std::function<void(HTMLEventObj&)> handler) {
    Handlers one;
    one.emplace_back(type, std::move(handler));
    on(elementId, std::move(one));
}

void UnicodeControl::on(const QString& elementId, Handlers handlers) {
    std::vector<std::pair<QString, WebBrowser::EventHandler>> guarded;
    for (auto& [type, handler] : handlers) {
        // Each wrapper takes over its handler, because the list ends with this call while the
        // events come later. A RuntimeError stays inside; other exceptions pass through.
        guarded.emplace_back(type, [handler = std::move(handler)](HTMLEventObj& event) {
            try {
                handler(event);
            } catch (const platform::RuntimeError&) {
                // The page went or did not answer; the event is dropped.
            }
        });
    }
    browser_->attachEvents(elementId, std::move(guarded));
}

void UnicodeControl::blockKey(HTMLEventObj& event) {
    // Three separate effects: the event does not rise to parent elements, the key code is wiped,
    // and the browser's default action is cancelled.
    event.cancelBubble = true;
    event.keyCode = 0;
    event.returnValue = false;
}

QString UnicodeControl::trimBlanks(const QString& text) {
    // Strips plain spaces but not tabs or line breaks, unlike QString::trimmed(). For two spaces,
    // "a b" and one space, first stops at 2 and last at 5, giving the 3 characters "a b". Text of
    // spaces alone moves first up to last and yields an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return text.mid(first, last - first);
}

void UnicodeControl::placeholderOnFocus(const HTMLElement& element, const QString& autoDisplayText,
                                        bool selectOnFocus) {
    const QString value = element.getProperty(QStringLiteral("value")).toString();
    // The hint is the input's real value, so typed text equal to it is cleared as well. The hint
    // itself is not trimmed and matches only without outer spaces.
    if (trimBlanks(value) == autoDisplayText) {
        element.setProperty(QStringLiteral("value"), QString());
    } else if (selectOnFocus) {
        element.select();
    }
}

void UnicodeControl::placeholderOnBlur(const HTMLElement& element, const QString& autoDisplayText) {
    const QString value = element.getProperty(QStringLiteral("value")).toString();
    if (trimBlanks(value).isEmpty()) {
        element.setProperty(QStringLiteral("value"), autoDisplayText);
    }
}

void UnicodeControl::moveFocusInto(const HTMLElement& element, bool select, bool stopAtFailure) {
    const std::function<void()> steps[] = {
        [this] { browser_->Document().body().focus(); },
        [this] { browser_->giveKeyboardFocus(); },
        [&element] { element.focus(); },
        [&element, select] {
            if (select) {
                element.select();
            }
        },
    };
    // The order runs from outside in: page body, browser widget, element, then its selection. A
    // failed step is skipped, or with stopAtFailure ends the call before the pending events are
    // processed.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const platform::RuntimeError&) {
            if (stopAtFailure) {
                return;
            }
        }
    }
    QCoreApplication::processEvents();
}

void UnicodeControl::fitBrowser() {
    browser_->setGeometry(0, 0, width(), height());
}

void UnicodeControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    try {
        fitBrowser();
    } catch (const platform::RuntimeError& e) {
        // Without a class name a failed resize passes silently.
        if (!className_.isEmpty()) {
            // Description and class name go into one arg() call, so a "%3" inside the description
            // is not taken for a placeholder.
            platform::ui::MsgBox(
                QStringLiteral("Error %1 (%2) in procedure UserControl_Resize of User Control %3")
                    .arg(e.number())
                    .arg(e.description(), className_));
        }
    }
}
