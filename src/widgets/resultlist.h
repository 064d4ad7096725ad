#pragma once

#include <QListWidget>

// The result list: keeps its entries in route-code order (code units, not the
// locale), equal texts side by side in the order they came. Each row tells
// assistive technology its route's terminals, so they are heard with the code.
// An arrow on the row the focus lit without choosing it chooses that row, so
// the first Down chooses the first route.
class ResultList : public QListWidget
{
    Q_OBJECT

public:
    explicit ResultList(QWidget *parent = nullptr);

    void addCode(const QString &code);
    QStringList codes() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followSelection();
};
