#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>

namespace platform::web {

class WebBrowser;

// A reference to one element of the page a WebBrowser shows, in the manner
// of MSHTML's element objects: property reads and writes, attributes, style,
// method calls. Each call is one synchronous round trip to the page. A
// failure (the element is gone, the page went, the time limit passed)
// raises platform::RuntimeError: 91 when the element does not exist, 440
// otherwise.
class HTMLElement {
public:
    HTMLElement() = default;

    [[nodiscard]] bool isBound() const { return browser_ != nullptr; }
    // The id the element was looked up by; empty for the body and options.
    [[nodiscard]] const QString& id() const { return id_; }
    [[nodiscard]] WebBrowser* browser() const { return browser_; }

    [[nodiscard]] QVariant getProperty(const QString& name) const;
    void setProperty(const QString& name, const QVariant& value) const;
    [[nodiscard]] QString getAttribute(const QString& name) const;
    // IE's body attribute Scroll="no" is also given its CSS meaning.
    void setAttribute(const QString& name, const QString& value) const;
    // A style property by its script name ("borderWidth", "fontSize"); bare
    // numbers of length properties are taken as pixels, as IE did.
    void setStyle(const QString& property, const QString& value) const;
    [[nodiscard]] QString getStyle(const QString& property) const;

    // One write of setProperty, setAttribute or setStyle.
    struct Write {
        enum class Kind { Property, Attribute, Style };
        Kind kind;
        QString name;
        QVariant value;
        static Write property(const QString& name, const QVariant& value) {
            return {Kind::Property, name, value};
        }
        static Write attribute(const QString& name, const QString& value) {
            return {Kind::Attribute, name, value};
        }
        static Write style(const QString& property, const QString& value) {
            return {Kind::Style, property, value};
        }
    };
    // Several writes in one round trip, in their order, each with the
    // meaning of its single call; a failure raises as that call would, and
    // the writes before it stay made.
    void write(std::initializer_list<Write> writes) const;
    QVariant call(const QString& method, const QVariantList& arguments = {}) const;

    void focus() const { call(QStringLiteral("focus")); }
    void select() const { call(QStringLiteral("select")); }
    void click() const { call(QStringLiteral("click")); }

    // Selection lists: their options by position.
    [[nodiscard]] HTMLElement option(int index) const;
    // Adds an option with the text (value empty) at the end, makes it the
    // selected one and answers its index.
    int addOption(const QString& text) const;
    void removeOption(int index) const;

    // Runs a function body in which `e` is this element; answers its value.
    QVariant evaluate(const QString& functionBody) const;

private:
    friend class HTMLDocument;
    HTMLElement(WebBrowser* browser, QString expression, QString id)
        : browser_(browser), expression_(std::move(expression)), id_(std::move(id)) {}
    [[nodiscard]] static QString writeScript(const Write& write);

    QPointer<WebBrowser> browser_;
    QString expression_;
    QString id_;
};

// The document of the page a WebBrowser shows.
class HTMLDocument {
public:
    explicit HTMLDocument(WebBrowser* browser) : browser_(browser) {}

    [[nodiscard]] bool isBound() const { return browser_ != nullptr; }
    // The element with the id, or nothing when the page has none.
    [[nodiscard]] std::optional<HTMLElement> getElementById(const QString& id) const;
    [[nodiscard]] HTMLElement body() const;
    // The id of the element that has the focus inside the page, empty for none.
    [[nodiscard]] QString activeElementId() const;

private:
    QPointer<WebBrowser> browser_;
};

// A value of the program as a JavaScript literal: text through
// toJavaScriptString, Booleans and numbers as such, Empty and Null as null.
[[nodiscard]] QString toJavaScriptValue(const QVariant& value);

} // namespace platform::web
