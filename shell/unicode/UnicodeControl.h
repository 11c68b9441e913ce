#pragma once

#include "platform/web/HTMLDocument.h"
#include "platform/web/WebBrowser.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the three Unicode controls share: the browser that fills the control,
// loading the page and binding its element, the focus timer, the key
// blocking on the page's event object, the placeholder rules and sizing.
class UnicodeControl : public QWidget {
    Q_OBJECT

public:
    // The element's text colour, for placeholder and typed text alike.
    static constexpr const char* TextColour = "#5B5B5B";

protected:
    // className names the control in the resize failure report; an empty
    // name means the control reports nothing.
    UnicodeControl(QString className, QWidget* parent);

    [[nodiscard]] platform::web::WebBrowser* browser() const { return browser_; }
    [[nodiscard]] QTimer* focusTimer() { return &tmrFocus_; }

    // Loading the page: navigate to the resources folder's page, wait for it,
    // bind the document, wait and let the message loop run once more, then
    // style the body (border 0, the margin, no scroll bars); extraBody adds
    // the control's own body styling. False when the page did not load.
    bool loadPage(const QString& page, const QString& bodyMargin,
                  const std::function<void(const platform::web::HTMLElement&)>& extraBody = {});
    // Starts loading the page without waiting, so that the next loadPage of
    // the same page only waits for it: a host may load other pages side by
    // side meanwhile.
    void startPage(const QString& page);
    [[nodiscard]] bool documentBound() const { return documentBound_; }
    // Looks the element up and attaches its events; nothing when it is missing.
    std::optional<platform::web::HTMLElement> bindElement(const QString& id);
    // Attaches a handler to a page event; every handler catches the page's
    // failures, so none crosses the event loop.
    void on(const QString& elementId, const QString& type,
            std::function<void(platform::web::HTMLEventObj&)> handler);
    // Several events of one element, attached in one round trip.
    using Handlers = std::vector<std::pair<QString, std::function<void(platform::web::HTMLEventObj&)>>>;
    void on(const QString& elementId, Handlers handlers);

    // Blocking a key on the page's current event object.
    static void blockKey(platform::web::HTMLEventObj& event);

    // The placeholder rules of the two text boxes.
    static void placeholderOnFocus(const platform::web::HTMLElement& element, const QString& autoDisplayText,
                                   bool selectOnFocus);
    static void placeholderOnBlur(const platform::web::HTMLElement& element, const QString& autoDisplayText);
    // The text without its leading and trailing blanks.
    [[nodiscard]] static QString trimBlanks(const QString& text);

    // The focus timer's tick: the body, then the element, get the focus
    // (and the view the keyboard focus); select also selects the text.
    void moveFocusInto(const platform::web::HTMLElement& element, bool select, bool stopAtFailure);

    // The browser fills the control.
    void fitBrowser();
    void resizeEvent(QResizeEvent* event) override;

private:
    virtual void tmrFocus_Timer() = 0;

    QString className_;
    platform::web::WebBrowser* browser_;
    QTimer tmrFocus_;
    QString startedAddress_; // the page startPage set loading
    bool documentBound_ = false;
};
