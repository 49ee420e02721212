#include "ProgramFileDialog.h"

#include "platform/TextColorIcon.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QTreeView>

namespace {

enum Column
{
    Size = 1,
    Modified = 3
};

class LocaleFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && (index.column() == Size || index.column() == Modified)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == Modified)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The theme's file and folder icons, readable on the grounds of the dark styles too.
class StyleFileIcons : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return TextColorIcon::follow(QFileIconProvider::icon(type)); }
    QIcon icon(const QFileInfo& info) const override { return TextColorIcon::follow(QFileIconProvider::icon(info)); }
};

} // namespace

namespace ProgramFileDialog {

void prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Sorting goes through to the file model, which sorts by the dates and sizes themselves.
    dialog.setProxyModel(new LocaleFileList(&dialog));
    static StyleFileIcons icons;
    dialog.setIconProvider(&icons);
    // A window of its own, it takes the font of the window it opens over, and room for its list;
    // size, type and date are as wide as they are written.
    if (const QWidget* owner = dialog.parentWidget()) {
        dialog.setFont(owner->window()->font());
        dialog.resize(owner->window()->size() * 3 / 4);
    }
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4);
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int column : {1, 2, 3})
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace ProgramFileDialog
