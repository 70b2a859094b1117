/*
 * Runs the window, trick and engine together for a test and checks what the user would see. The
 * generator feeds the trick, the recording engine wraps the trick, and the form drives the engine,
 * while a watcher closes the boxes. The checks compare cell texts with what the engine wrote, or
 * with each other, and return an empty string on success or a description for the failure message.
 */
#include "tests/shared/support/programsession.h"

#include "app/application.h"
#include "text/cp1250.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace korvalin;

namespace {
// Characters as their code points, for messages about what cannot be printed.
QString codesOf(const QString& text)
{
    // Four hex digits with leading zeros per UTF-16 unit, so "A" gives 0041.
    QStringList codes;
    for (QChar c : text)
        codes << QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    return codes.isEmpty() ? QStringLiteral("(none)") : codes.join(QLatin1Char(' '));
}
} // namespace

QWidgetList programWidgets()
{
    QWidgetList out = QApplication::allWidgets();
    out.removeIf([](const QWidget* w) { return w->windowType() == Qt::Desktop; });
    return out;
}

// Each member is built on the one before it, so their declaration order in the class matters.
ProgramSession::ProgramSession(Application& app, std::uint64_t seed)
    : m_random(seed), m_trick(m_random), m_engine(m_trick), m_form(m_engine, app)
{
    // As a person would: soon after a box is on screen, and not before its first paint.
    m_closer.setInterval(1);
    m_closer.setOnScreenOnly(true);
    m_closer.setKeepOnlyLast(true);
    // The handler captures this, so the session must outlive any activation by the shell.
    app.setMainWindow(&m_form, [this] {
        ++m_activations;
        m_inActivation = true;
        m_form.FormActivate();
        m_inActivation = false;
    });
}

bool ProgramSession::start(int timeoutMs)
{
    m_form.show();
    // The wait runs the event loop, which lets the closer's timer fire; running() must also be 0
    // so no trick or reveal is still on the stack.
    return QTest::qWaitFor([this] { return m_engine.tricksDone() >= 1 && m_engine.running() == 0; }, timeoutMs);
}

QString ProgramSession::cellMismatch() const
{
    for (const NumberCell& c : NumberTable) {
        const QString shown = m_form.cellOf(c.number)->text();
        // The engine writes Windows-1250 bytes, so they are decoded before the comparison; a
        // mismatch reports them in hex.
        const QString expected = fromWindows1250(m_engine.written(c.number));
        if (shown != expected)
            return QStringLiteral("number %1 shows %2 characters, the engine wrote %3")
                .arg(c.number)
                .arg(shown.size())
                .arg(QString::fromLatin1(QByteArray::fromStdString(m_engine.written(c.number)).toHex()));
    }
    return {};
}

QString ProgramSession::nonEmptyCell() const
{
    for (const NumberCell& c : NumberTable)
        if (!m_form.cellOf(c.number)->text().isEmpty())
            return QStringLiteral("number %1 shows %2 characters")
                .arg(c.number)
                .arg(m_form.cellOf(c.number)->text().size());
    return {};
}

QString ProgramSession::keyCellsText(QString* disagreement) const
{
    const QString first = m_form.cellOf(KeyNumbers[0])->text();
    // Cleared first, so a string reused from an earlier call can't report an old mismatch.
    disagreement->clear();
    for (int number : KeyNumbers)
        if (m_form.cellOf(number)->text() != first) {
            *disagreement = QStringLiteral("the key cell of %1 shows U+%2, that of 9 U+%3")
                                .arg(number)
                                .arg(codesOf(m_form.cellOf(number)->text()), codesOf(first));
            break;
        }
    return first;
}

QString ProgramSession::revealMismatch(const QString& keyCells) const
{
    const QString expected = QStringLiteral("Zamislili ste znak  ") + keyCells;
    const QString shown = m_closer.lastText();
    if (shown == expected)
        return {};
    // The fixed prefix is 20 characters long, counting both trailing spaces, so mid(20) leaves
    // just the symbol.
    return QStringLiteral("the reveal showed \"%1\" (U+%2), the key cells U+%3")
        .arg(shown, codesOf(shown.mid(20)), codesOf(keyCells));
}
