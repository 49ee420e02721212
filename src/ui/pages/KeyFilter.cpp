#include "KeyFilter.h"

#include "platform/DataSet.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/LookupCombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

KeyFilter::KeyFilter(LookupCombo* combo, QLabel* label, QAbstractButton* all, const QString& sortField, QObject* parent)
    : QObject(parent), m_combo(combo), m_label(label)
{
    connectGuarded(combo, &LookupCombo::aboutToShowList, this, [this, sortField] {
        if (DataSet* list = m_combo->lookup().listDataSet; list && list->isActive())
            list->setSort(sortField);
        m_combo->reload();
    });
    connectGuarded(combo, &LookupCombo::keyChosen, this, [this](const QVariant& key) {
        m_key = key;
        m_label->setText(keyText(key));
        emit chosen(key);
    });
    connectGuarded(all, &QAbstractButton::clicked, this, [this] {
        setAll();
        emit chosen(QVariant());
    });
    enterMovesOn(combo);
    m_label->setText(allKey());
}

QString KeyFilter::keyText(const QVariant& key)
{
    if (key.isNull())
        return allKey();
    bool number = false;
    const double value = key.toDouble(&number);
    return number ? QString::number(value, 'g', 15) : key.toString();
}

void KeyFilter::setAll()
{
    m_key = QVariant();
    m_label->setText(allKey());
    m_combo->showText(allText());
}

void KeyFilter::setKey(const QVariant& key, const QString& name)
{
    m_key = key;
    m_label->setText(keyText(key));
    m_combo->reload();
    if (!m_combo->setKey(key))
        m_combo->showText(name);
}

void KeyFilter::showAllWhenEmpty()
{
    if (m_combo->currentText().isEmpty())
        setAll();
}

namespace {

class EnterMovesOn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Once, where the key arrives: an ignored key goes on to the parent as well. Tab goes to
            // the window, which moves the focus on; a date field would take it for its next part.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == QApplication::focusWidget())
                QCoreApplication::postEvent(static_cast<QWidget*>(watched)->window(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        }
        return false;
    }
};

} // namespace

void enterMovesOn(QWidget* widget)
{
    auto* filter = new EnterMovesOn(widget);
    widget->installEventFilter(filter);
    // The keys of an editable drop-down or a date field reach its line first.
    if (QLineEdit* line = widget->findChild<QLineEdit*>())
        line->installEventFilter(filter);
}
