#include "MessageBoxes.h"
#include "TestSupport.h"

#include "platform/gui/MessageBoxPrompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// A window as the program has them: a button first in the focus chain, then a control that
// holds an editor of its own (as a grid holds its cell editor).
class Window
{
public:
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Kunden"), &window);
        control = new QWidget(&window);
        control->setFocusPolicy(Qt::StrongFocus);
        editor = new QLineEdit(control);
        layout->addWidget(button);
        layout->addWidget(control);
        window.resize(300, 200);
    }

    bool showWithFocusInEditor()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        editor->setFocus();
        return QApplication::focusWidget() == editor;
    }

    QWidget window;
    QPushButton* button = nullptr;
    QWidget* control = nullptr;
    QLineEdit* editor = nullptr;
};

// Every box shows in its window's font; after it the focus is back where it came from, so that
// typing goes on there.
class TestMessageBoxPrompt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void focusReturnsAfterTheBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("editorGoes"); // the editor is closed while the box is up
        for (const char* kind : {"message", "error", "confirm", "confirmDefaultNo"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
            QTest::newRow((QByteArray(kind) + ", editor closed meanwhile").constData())
                << QString::fromLatin1(kind) << true;
        }
    }
    void focusReturnsAfterTheBox()
    {
        QFETCH(QString, kind);
        QFETCH(bool, editorGoes);
        Window w;
        QFont large = w.window.font(); // the window's own size, as the user's font size gives it
        large.setPointSizeF(large.pointSizeF() + 4);
        w.window.setFont(large);
        QVERIFY(w.showWithFocusInEditor());
        MessageBoxPrompt prompt;
        MessageBoxAnswerer user;
        if (editorGoes)
            user.whileUp = [&w] { delete w.editor; };

        const QString text = QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");
        if (kind == QLatin1String("message"))
            prompt.message(text);
        else if (kind == QLatin1String("error"))
            prompt.error(text);
        else if (kind == QLatin1String("confirm"))
            QVERIFY(!prompt.confirm(text));
        else
            QVERIFY(!prompt.confirmDefaultNo(text));

        QCOMPARE(user.texts, QStringList{text});
        QCOMPARE(user.fonts, QList<QFont>{w.window.font()});
        QTRY_COMPARE(QApplication::focusWidget(), editorGoes ? w.control : static_cast<QWidget*>(w.editor));
    }
};

QTEST_MAIN(TestMessageBoxPrompt)
#include "tst_messageboxprompt.moc"
