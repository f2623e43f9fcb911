#pragma once

#include "app/masterdata/providers/ProviderEditor.h"

#include <QList>
#include <QPair>
#include <QString>

class QLabel;

// "Referring Provider Management": one referring provider, identified by an EIN, an SSN
// or a secondary identifier with its qualifier, and by an NPI.
class frmAdminRefProv : public providers::ProviderEditor
{
    Q_OBJECT
public:
    explicit frmAdminRefProv(app::AppContext& context, QWidget* parent = nullptr);
    ~frmAdminRefProv() override;

    bool ValidateReferringProvider();
    bool SaveReferringProvider();

    // The secondary identifier qualifiers: value, text.
    static QList<QPair<QString, QString>> qualifierList();

    QRadioButton* optEtinType2; // "Other"
    QLabel* lblQualifier;
    ucValuedCombo* cmbRefProvQlfr;

private:
    void buildControls();
    void resetControls() override;
    void showRole(const providers::ProviderRecord& p) override;
    void etinTypeClicked();
    void okClicked() override;
    bool otherChosen() const;

    providers::ProviderRecord collect() const;
};
