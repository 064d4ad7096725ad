#pragma once

#include <QObject>
#include <QString>

class QComboBox;

// For a box narrower than some of its names: its drop-down list as wide as the longest name (the
// screen's width at most), and, while the name in the box does not fit, the whole name in the
// box's tooltip and at the head of its accessible description. Owned by the box.
class FullNameHint : public QObject
{
    Q_OBJECT

public:
    explicit FullNameHint(QComboBox *box);

    // Whether the box's text shows whole in its edit.
    bool fits() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void widenList();
    void followText();

    QComboBox *m_box;
    QString m_description;  // the box's own description, without a name
    bool m_described = false;
};
