/*
 * Reaches the elements of a loaded page by building JavaScript text and having the browser
 * evaluate it. An HTMLElement holds no page object, only the expression that finds it, so each
 * access looks the element up afresh. Its methods go through run, which binds the element to e and
 * turns failures into RuntimeError; writes are first turned into statements by writeScript. The
 * lookups in HTMLDocument ask the browser directly and report failure as an empty result instead
 * of throwing.
 */
#include "platform/web/HTMLDocument.h"

#include "platform/core/RuntimeError.h"
#include "platform/web/JavaScriptString.h"
#include "platform/web/WebBrowser.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::web {

namespace {

constexpr std::int64_t AutomationError = 440;

// Evaluates body as the rest of a function in which e is the element. The loose comparison with
// null also catches undefined, such as an option index past the end of the list, so body runs only
// when there is something to work on. A missing browser and a missing element raise the same
// error, while a timeout or other script failure raises 440.
QVariant run(WebBrowser* browser, const QString& expression, const QString& body) {
    if (browser == nullptr) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("HTMLElement"));
    }
    const WebBrowser::ScriptResult r = browser->evaluate(
        QStringLiteral("var e=") + expression + QStringLiteral(";if(e==null){throw \"absent\";}") + body);
    switch (r.status) {
    case WebBrowser::ScriptResult::Status::Ok:
        return r.value;
    case WebBrowser::ScriptResult::Status::NoElement:
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("HTMLElement"));
    case WebBrowser::ScriptResult::Status::TimedOut:
        throw RuntimeError(AutomationError, QStringLiteral("Automation error: the page did not answer"),
                           QStringLiteral("HTMLElement"));
    default:
        throw RuntimeError(AutomationError, QStringLiteral("Automation error"),
                           QStringLiteral("HTMLElement"));
    }
}

// Style properties whose bare numbers IE read as pixels.
bool isLength(const QString& property) {
    static const QRegularExpression lengths(QStringLiteral(
        "^(border(Top|Right|Bottom|Left)?Width|margin(Top|Right|Bottom|Left)?|padding(Top|Right|Bottom|Left)?"
        "|"
        "fontSize|width|height|min(Width|Height)|max(Width|Height)|top|left|right|bottom|lineHeight)$"));
    return lengths.match(property).hasMatch();
}

// Adds px to each bare number in a space-separated list and leaves the other parts alone: "0 10
// 2em" becomes "0px 10px 2em". Runs of spaces shrink to one.
QString withUnits(const QString& value) {
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        if (number.match(part).hasMatch()) {
            part += QLatin1String("px");
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The variant's type decides the literal, not its content: the integer 5 becomes the number 5, but
// the string "5" stays a JavaScript string.
QString toJavaScriptValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 17 significant digits are enough for a double to read back unchanged. Infinity and NaN
        // become null.
        return std::isfinite(d) ? QString::number(d, 'g', 17) : QStringLiteral("null");
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    default:
        // Any other type goes through its text form; one that has none becomes an empty string.
        return toJavaScriptString(value.toString());
    }
}

QVariant HTMLElement::getProperty(const QString& name) const {
    return run(browser_, expression_,
               QStringLiteral("return e[") + toJavaScriptString(name) + QStringLiteral("];"));
}

void HTMLElement::setProperty(const QString& name, const QVariant& value) const {
    run(browser_, expression_, writeScript(Write::property(name, value)));
}

QString HTMLElement::getAttribute(const QString& name) const {
    return run(browser_, expression_,
               QStringLiteral("return e.getAttribute(") + toJavaScriptString(name) + QStringLiteral(");"))
        .toString();
}

void HTMLElement::setAttribute(const QString& name, const QString& value) const {
    run(browser_, expression_, writeScript(Write::attribute(name, value)));
}

void HTMLElement::setStyle(const QString& property, const QString& value) const {
    run(browser_, expression_, writeScript(Write::style(property, value)));
}

// Joins the writes into one script, so the element is looked up once and the browser is asked
// once. They run in the order given, and one that throws stops those after it; the earlier ones
// stay applied.
void HTMLElement::write(std::initializer_list<Write> writes) const {
    QString body;
    for (const Write& w : writes) {
        body += writeScript(w);
    }
    run(browser_, expression_, body);
}

QString HTMLElement::writeScript(const Write& write) {
    switch (write.kind) {
    case Write::Kind::Property:
        return QStringLiteral("e[") + toJavaScriptString(write.name) + QStringLiteral("]=") +
               toJavaScriptValue(write.value) + QLatin1Char(';');
    case Write::Kind::Attribute: {
        const QString value = write.value.toString();
        QString body = QStringLiteral("e.setAttribute(") + toJavaScriptString(write.name) + QLatin1Char(',') +
                       toJavaScriptString(value) + QStringLiteral(");");
        if (write.name.compare(QLatin1String("scroll"), Qt::CaseInsensitive) == 0) {
            // Only "no" hides the overflow; any other value, "yes" included, clears the inline
            // style again.
            const bool none = value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0;
            // Chromium ignores the attribute; its meaning is the overflow style,
            // on the body and on the document element that scrolls.
            const QString overflow = none ? QStringLiteral("'hidden'") : QStringLiteral("''");
            body += QStringLiteral("e.style.overflow=") + overflow +
                    QStringLiteral(";if(e===document.body){document.documentElement.style.overflow=") +
                    overflow + QStringLiteral(";}");
        }
        return body;
    }
    case Write::Kind::Style: {
        const QString value = write.value.toString();
        // A fontSize of "12" is sent as "12px", while a property outside the length list, such as
        // zIndex, keeps its bare number.
        const QString css = isLength(write.name) ? withUnits(value) : value;
        return QStringLiteral("e.style[") + toJavaScriptString(write.name) + QStringLiteral("]=") +
               toJavaScriptString(css) + QLatin1Char(';');
    }
    }
    return {};
}

QString HTMLElement::getStyle(const QString& property) const {
    return run(browser_, expression_,
               QStringLiteral("return e.style[") + toJavaScriptString(property) + QStringLiteral("];"))
        .toString();
}

QVariant HTMLElement::call(const QString& method, const QVariantList& arguments) const {
    QStringList args;
    for (const QVariant& a : arguments) {
        args.append(toJavaScriptValue(a));
    }
    // An object result, such as another element, comes back as null; only plain values are passed
    // on.
    return run(browser_, expression_,
               QStringLiteral("var r=e[") + toJavaScriptString(method) + QStringLiteral("](") +
                   args.join(QLatin1Char(',')) +
                   QStringLiteral(");return (r===null||typeof r!=='object')?r:null;"));
}

// Only extends the expression and asks the page nothing, so a wrong index shows up as an error on
// the first use of the returned element.
HTMLElement HTMLElement::option(int index) const {
    return HTMLElement(browser_,
                       QStringLiteral("(") + expression_ + QStringLiteral(").options[") +
                           QString::number(index) + QLatin1Char(']'),
                       {});
}

// Setting textContent keeps markup in the text literal. The new entry goes last and becomes the
// selected one; in a list that held three options the result is 3, as options count from 0.
int HTMLElement::addOption(const QString& text) const {
    return run(browser_, expression_,
               QStringLiteral("var o=document.createElement('OPTION');o.textContent=") +
                   toJavaScriptString(text) +
                   QStringLiteral(";e.options.add(o);var i=e.options.length-1;e.selectedIndex=i;return i;"))
        .toInt();
}

// Later options move down by one, so to remove several, start from the highest index.
void HTMLElement::removeOption(int index) const {
    run(browser_, expression_, QStringLiteral("e.remove(") + QString::number(index) + QStringLiteral(");"));
}

QVariant HTMLElement::evaluate(const QString& functionBody) const {
    return run(browser_, expression_, functionBody);
}

// An empty result can also mean that there is no browser or that the script failed, so it does not
// prove the element absent. A found element carries the expression, not the match made here.
std::optional<HTMLElement> HTMLDocument::getElementById(const QString& id) const {
    if (browser_ == nullptr) {
        return std::nullopt;
    }
    const QString expression =
        QStringLiteral("document.getElementById(") + toJavaScriptString(id) + QLatin1Char(')');
    const WebBrowser::ScriptResult r =
        browser_->evaluate(QStringLiteral("return ") + expression + QStringLiteral("!==null;"));
    if (!r.ok() || !r.value.toBool()) {
        return std::nullopt;
    }
    return HTMLElement(browser_, expression, id);
}

HTMLElement HTMLDocument::body() const {
    return HTMLElement(browser_, QStringLiteral("document.body"), {});
}

// Empty when the focus is on the body or nowhere, when the focused element has no id, and when the
// script fails.
QString HTMLDocument::activeElementId() const {
    if (browser_ == nullptr) {
        return {};
    }
    const WebBrowser::ScriptResult r = browser_->evaluate(
        QStringLiteral("var a=document.activeElement;return a&&a!==document.body?String(a.id):'';"));
    return r.ok() ? r.value.toString() : QString();
}

} // namespace platform::web
