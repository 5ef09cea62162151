#include "SentBytesModel.h"

#include <limits>

namespace bitloom {

void SentBytesModel::clear() {
    beginResetModel();
    bytes_.clear();
    endResetModel();
}

void SentBytesModel::append(const QByteArray& bytes) {
    // A view counts rows in int; bytes past that are kept but not listed.
    const qsizetype room = std::numeric_limits<int>::max() - bytes_.size();
    const qsizetype n = std::min<qsizetype>(bytes.size(), std::max<qsizetype>(room, 0));
    if (n == 0)
        return;
    beginInsertRows(QModelIndex(), int(bytes_.size()), int(bytes_.size() + n - 1));
    bytes_.append(bytes.constData(), n);
    endInsertRows();
}

int SentBytesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bytes_.size());
}

QVariant SentBytesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= bytes_.size())
        return {};
    return QString::number(quint8(bytes_.at(index.row())));
}

} // namespace bitloom
