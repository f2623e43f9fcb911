#pragma once

#include <QDialog>
#include <QLabel>

// A label that acts as a link: hand pointer, clicked on a left press.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The meaning of one claim status letter, with a link to the brand's web site.
class frmStatusDesc : public QDialog
{
    Q_OBJECT
public:
    explicit frmStatusDesc(QWidget* parent = nullptr);

    // The status letter to explain; set before Form_Load.
    QString Status;

    // Fills the caption, the link and the status texts (the site name from the settings).
    void Form_Load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblStatusName;
    QLabel* lblStatusDesc;
    ClickableLabel* lblGotoWebsite;
    ClickableLabel* lblClose;
};

// The site name of the status texts: the WebsiteName setting, else "MarvossTrack".
QString WebsiteNameOrDefault();
