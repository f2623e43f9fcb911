#pragma once

#include <QWidget>

#include <pugixml.hpp>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ucSearchCombo;
class ucValuedCombo;
namespace grid {
class DataGrid;
}
namespace app {
class AppContext;
}

// The eligibility view of the main window (fraEligibility): the request frame with its
// basic strip and advanced options, the response frame and the benefits grid. One panel
// per run, made by the main window through context.eligibility.eligibilityPanel.
class EligibilityPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EligibilityPanel(app::AppContext& context, QWidget* parent = nullptr);
    ~EligibilityPanel() override;

    // The panel of this run, or nullptr.
    static EligibilityPanel* instance();

    // Heights of the request frame, in twips.
    static constexpr int kClosedHeight = 1335;
    static constexpr int kOpenHeight = 3975;

    // Rebuilds the request lists and defaults; a missing DefaultETIN goes to the caller
    // after the lists are built.
    void PrepareEligibilityPanel();
    bool advancedOptionsOpen() const { return requestHeight_ != kClosedHeight; }
    int requestHeight() const { return requestHeight_; } // twips
    void ToggleAdvancedOptions();                        // lblShowEligAdvOptions click

    // "Request Eligibility": checks, then RequestEligibility.
    void CheckEligibility();
    bool ValidateEligibilityRequest();
    // Asks the clearinghouse; true for a positive answer (status 1 or 6).
    bool RequestEligibility();
    // A converted 271 into the response frame and the benefits grid.
    void ShowEligibilityResponse(const pugi::xml_document& answer);
    // "Add to Members...".
    void AddToMembers();

    // Controls, by their names.
    QGroupBox* fraEligibilityRequest;
    ucSearchCombo* cmbEligibilityPayers;
    QLineEdit* txtEligibilityMemberID;
    QLineEdit* txtEligReqGroupNo;
    QLineEdit* txtEligReqBirthDate;
    QToolButton* imgLookUpEligibilityBirthDate;
    ucValuedCombo* cmbEligReqSex;
    QPushButton* btnCheckEligibility;
    QPushButton* btnAddToMembers;
    QLabel* lblShowEligAdvOptions;
    QLineEdit* txtEligAdvOptMemLast;
    QLineEdit* txtEligAdvOptDepLast;
    QLineEdit* txtEligAdvOptMemFirst;
    QLineEdit* txtEligAdvOptDepFirst;
    QLineEdit* txtEligAdvOptMemSSN;
    ucValuedCombo* cmbEligAdvOptProvFunc;
    QLineEdit* txtEligAdvOptEligDate;
    QToolButton* imgLookUpEligibilityDate;
    QLineEdit* txtEligAdvOptProvCode;
    ucValuedCombo* cmbEligAdvOptServType;
    ucValuedCombo* cmbEligAdvOptProvider;

    QGroupBox* fraEligibilityResponse;
    QLabel* lblEligibilityStatusResp;
    QLabel* lblEligibilityPlanDesc;
    QLabel* lblEligibilityEffectiveDate;
    QLabel* lblEligibilityExpirationDate;
    QLineEdit* txtEligibilityLastName;
    QLineEdit* txtEligibilityFirstName;
    QLineEdit* txtEligibilityMiddleName;
    QLineEdit* txtEligibilityBirthDate;
    QLineEdit* txtEligibilitySex;
    QLineEdit* txtEligibilityAddress1;
    QLineEdit* txtEligibilityAddress2;
    QLineEdit* txtEligibilityCity;
    QLineEdit* txtEligibilityState;
    QLineEdit* txtEligibilityZipCode;

    QGroupBox* fraEligibilityBenefits;
    grid::DataGrid* jsBenefits;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRequestFrame();
    void buildResponseFrame();
    void buildBenefitsFrame();
    void setRequestHeight(int twips);
    void layoutPanel();
    void placePayerCombo();
    void resetPanel();
    void clearAnswer();
    void colourStatus(const QColor& color);
    void bindBenefits();
    void pickDate(QLineEdit* box);
    void warn(const QString& text, QWidget* focus);

    QWidget* requestContents_ = nullptr;
    QWidget* advanced_ = nullptr;
    QWidget* payerSlot_ = nullptr;
    QWidget* answerArea_ = nullptr;
    int requestHeight_ = kClosedHeight;
    bool cleaningMemberNo_ = false;

    app::AppContext& context_;
};
