// SPDX-License-Identifier: MIT
// The README's picture of the window with a savegame loaded, and the check that it is current.
//   quorvane-screenshot write FILE.png   grabs the real window (offscreen) into FILE.png
//   quorvane-screenshot check FILE.png   exit 0 when FILE.png shows what the window shows now
// Pixels differ between machines with their fonts and their rasterisers, so the check does not
// compare them: the picture carries a description of what the window showed (every visible
// control's kind, place, size, caption and value) and its size, and the check makes both anew.
#include "EditorUnderTest.h"
#include "SaveBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* FingerprintKey = "quorvane-window";

// A savegame with something on every page: three players, cities of two, a turn in the A.D. years.
SaveBuilder shownGame()
{
    SaveBuilder save(8192);
    save.turn(250).year(1010).player(1500, 1, 3).player(1540, 2, 5).player(1580, 3, 7);
    const char* names[] = {"Antium", "Cumae", "Neapolis", "Memphis"};
    for (int k = 0; k < 4; ++k) {
        CityFixture city;
        city.name = names[k];
        city.owner = k < 3 ? 1 : 2;
        city.culture = 40 + 15 * k;
        city.foodTotal = 12 + k;
        city.foodStore = 30 + 4 * k;
        city.productTotal = 9 + 2 * k;
        city.commTotal = 14 + k;
        city.happy = 3 + k;
        city.research = 6 + k;
        city.income = 8 + 3 * k;
        save.city(2400 + 600 * k, city);
    }
    save.advance(1, 0b0010).advance(2, 0b0110).advance(3, 0b0010).advance(5, 0b0010).advance(9, 0b0010);
    return save;
}

QWidget* editorWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<QTabWidget*>() != nullptr)
            return widget;
    return nullptr;
}

void showCitiesPage(QWidget* window)
{
    auto* notebook = window->findChild<QTabWidget*>();
    for (int page = 0; page < notebook->count(); ++page)
        if (notebook->tabText(page).remove('&') == QLatin1String("Cities"))
            notebook->setCurrentIndex(page);
}

QString describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className()) + ' ' + QString::number(widget->x()) + ','
                   + QString::number(widget->y());
    // A label may take its size from the font; every other control has the layout's size.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text += " " + label->text();
    else
        text += ' ' + QString::number(widget->width()) + 'x' + QString::number(widget->height());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " " + button->text() + (button->isChecked() ? " checked" : "");
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text += " " + edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text += " " + combo->currentText();
    if (const auto* list = qobject_cast<const QListWidget*>(widget))
        for (int row = 0; row < list->count(); ++row)
            text += " " + list->item(row)->text() + (list->currentRow() == row ? "*" : "");
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
        text += " page " + tabs->tabText(tabs->currentIndex());
    return text;
}

// One line a visible control. The fixture's folder is a new temporary one on every run, so where
// a control shows it (the file's name), it stands as "FOLDER".
QStringList fingerprint(const QWidget* window, const QString& folder)
{
    QStringList lines{QString::number(window->width()) + 'x' + QString::number(window->height())};
    for (const QWidget* child : window->findChildren<QWidget*>())
        if (child->isVisibleTo(window))
            lines << describe(child).replace(folder, QStringLiteral("FOLDER"));
    return lines;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("write") && args[1] != QLatin1String("check"))) {
        std::fprintf(stderr, "usage: quorvane-screenshot write|check FILE.png\n");
        return 2;
    }
    EditorUnderTest editor;
    if (!editor.load(shownGame(), QStringLiteral("rome.SAV"))) {
        std::fprintf(stderr, "quorvane-screenshot: the fixture did not load\n");
        return 2;
    }
    QWidget* window = editorWindow();
    showCitiesPage(window);
    QTest::qWait(50);
    const QStringList shown = fingerprint(window, editor.games());

    const QString file = args[2];
    if (args[1] == QLatin1String("write")) {
        QImage picture = window->grab().toImage();
        picture.setText(QString::fromLatin1(FingerprintKey), shown.join('\n'));
        if (!picture.save(file, "PNG")) {
            std::fprintf(stderr, "quorvane-screenshot: cannot write %s\n", qPrintable(file));
            return 2;
        }
        std::printf("%s: %dx%d\n", qPrintable(file), picture.width(), picture.height());
        return 0;
    }
    const QImage stored(file);
    if (stored.isNull()) {
        std::fprintf(stderr, "quorvane-screenshot: cannot read %s\n", qPrintable(file));
        return 2;
    }
    const qreal scale = window->devicePixelRatioF();
    const bool sameSize =
        stored.width() == qRound(window->width() * scale) && stored.height() == qRound(window->height() * scale);
    const QStringList pictured = stored.text(QString::fromLatin1(FingerprintKey)).split('\n');
    if (!sameSize || pictured != shown) {
        std::fprintf(stderr, "%s is not what the window shows now (%dx%d, stored %dx%d): run scripts/screenshot\n",
                     qPrintable(file), window->width(), window->height(), stored.width(), stored.height());
        for (qsizetype line = 0; line < std::max(shown.size(), pictured.size()); ++line)
            if (pictured.value(line) != shown.value(line)) {
                std::fprintf(stderr, "  first difference, line %lld:\n  now:     %s\n  picture: %s\n",
                             static_cast<long long>(line + 1), qPrintable(shown.value(line)),
                             qPrintable(pictured.value(line)));
                break;
            }
        return 1;
    }
    std::printf("%s shows the window as it is\n", qPrintable(file));
    return 0;
}
