#pragma once

#include <QListWidget>

// The result list: keeps its entries in route-code order (code units, not the
// locale), equal texts side by side in the order they came.
class ResultList : public QListWidget
{
    Q_OBJECT

public:
    explicit ResultList(QWidget *parent = nullptr);

    void addCode(const QString &code);
    QStringList codes() const;

private:
    void followSelection();
};
