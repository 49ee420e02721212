#include "ProgramFileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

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

} // namespace

namespace ProgramFileDialog {

void prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Sorting goes through to the file model, which sorts by the dates and sizes themselves.
    dialog.setProxyModel(new LocaleFileList(&dialog));
}

} // namespace ProgramFileDialog
