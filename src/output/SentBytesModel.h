#pragma once
// The list of bytes sent (ListBox1): one row per byte, its decimal text. The bytes are kept as
// bytes and turned into text only when a row is looked at, so a send of megabytes costs a byte
// per row, and a batch is appended in one step.

#include <QAbstractListModel>
#include <QByteArray>

namespace bitloom {

class SentBytesModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void clear();
    void append(const QByteArray& bytes);
    const QByteArray& bytes() const noexcept { return bytes_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QByteArray bytes_;
};

} // namespace bitloom
