#include "app/eligibility/X12Codes.h"

#include <QByteArray>

namespace x12codes {

namespace {

using x12codes::Code;

constexpr Code kEligibilityOrBenefit[] = {
    {"1", "Active Coverage"},
    {"2", "Active - Full Risk Capitation"},
    {"3", "Active - Services Capitated"},
    {"4", "Active - Services Capitated to Primary Care Physician"},
    {"5", "Active - Pending Investigation"},
    {"6", "Inactive"},
    {"7", "Inactive - Pending Eligibility Update"},
    {"8", "Inactive - Pending Investigation"},
    {"A", "Co-Insurance"},
    {"B", "Co-Payment"},
    {"C", "Deductible"},
    {"CB", "Coverage Basis"},
    {"D", "Benefit Description"},
    {"E", "Exclusions"},
    {"F", "Limitations"},
    {"G", "Out of Pocket (Stop Loss)"},
    {"H", "Unlimited"},
    {"I", "Non-Covered"},
    {"J", "Cost Containment"},
    {"K", "Reserve"},
    {"L", "Primary Care Provider"},
    {"M", "Pre-existing Condition"},
    {"MC", "Managed Care Coordinator"},
    {"N", "Services Restricted to Following Provider"},
    {"O", "Not Deemed a Medical Necessity"},
    {"P", "Benefit Disclaimer"},
    {"Q", "Second Surgical Opinion Required"},
    {"R", "Other or Additional Payor"},
    {"S", "Prior Year(s) History"},
    {"T", "Card(s) Reported Lost/Stolen"},
    {"U", "Contact Following Entity for Eligibility or Benefit Information"},
    {"V", "Cannot Process"},
    {"W", "Other Source of Data"},
    {"X", "Health Care Facility"},
    {"Y", "Spend Down"},
};

constexpr Code kCoverageLevel[] = {
    {"CHD", "Children Only"},       {"DEP", "Dependents Only"}, {"ECH", "Employee and Children"},
    {"ESP", "Employee and Spouse"}, {"FAM", "Family"},          {"IND", "Individual"},
    {"SPC", "Spouse and Children"}, {"SPO", "Spouse Only"},
};

constexpr Code kServiceType[] = {
    {"1", "Medical Care"},
    {"2", "Surgical"},
    {"3", "Consultation"},
    {"4", "Diagnostic X-Ray"},
    {"5", "Diagnostic Lab"},
    {"6", "Radiation Therapy"},
    {"7", "Anesthesia"},
    {"8", "Surgical Assistance"},
    {"9", "Other Medical"},
    {"10", "Blood Charges"},
    {"11", "Used Durable Medical Equipment"},
    {"12", "Durable Medical Equipment Purchase"},
    {"13", "Ambulatory Service Center Facility"},
    {"14", "Renal Supplies in the Home"},
    {"15", "Alternate Method Dialysis"},
    {"16", "Chronic Renal Disease (CRD) Equipment"},
    {"17", "Pre-Admission Testing"},
    {"18", "Durable Medical Equipment Rental"},
    {"19", "Pneumonia Vaccine"},
    {"20", "Second Surgical Opinion"},
    {"21", "Third Surgical Opinion"},
    {"22", "Social Work"},
    {"23", "Diagnostic Dental"},
    {"24", "Periodontics"},
    {"25", "Restorative"},
    {"26", "Endodontics"},
    {"27", "Maxillofacial Prosthetics"},
    {"28", "Adjunctive Dental Services"},
    {"30", "Health Benefit Plan Coverage"},
    {"32", "Plan Waiting Period"},
    {"33", "Chiropractic"},
    {"34", "Chiropractic Office Visits"},
    {"35", "Dental Care"},
    {"36", "Dental Crowns"},
    {"37", "Dental Accident"},
    {"38", "Orthodontics"},
    {"39", "Prosthodontics"},
    {"40", "Oral Surgery"},
    {"41", "Routine (Preventive) Dental"},
    {"42", "Home Health Care"},
    {"43", "Home Health Prescriptions"},
    {"44", "Home Health Visits"},
    {"45", "Hospice"},
    {"46", "Respite Care"},
    {"47", "Hospital"},
    {"48", "Hospital - Inpatient"},
    {"49", "Hospital - Room and Board"},
    {"50", "Hospital - Outpatient"},
    {"51", "Hospital - Emergency Accident"},
    {"52", "Hospital - Emergency Medical"},
    {"53", "Hospital - Ambulatory Surgical"},
    {"54", "Long Term Care"},
    {"55", "Major Medical"},
    {"56", "Medically Related Transportation"},
    {"57", "Air Transportation"},
    {"58", "Cabulance"},
    {"59", "Licensed Ambulance"},
    {"60", "General Benefits"},
    {"61", "In-vitro Fertilization"},
    {"62", "MRI/CAT Scan"},
    {"63", "Donor Procedures"},
    {"64", "Acupuncture"},
    {"65", "Newborn Care"},
    {"66", "Pathology"},
    {"67", "Smoking Cessation"},
    {"68", "Well Baby Care"},
    {"69", "Maternity"},
    {"70", "Transplants"},
    {"71", "Audiology Exam"},
    {"72", "Inhalation Therapy"},
    {"73", "Diagnostic Medical"},
    {"74", "Private Duty Nursing"},
    {"75", "Prosthetic Device"},
    {"76", "Dialysis"},
    {"77", "Otological Exam"},
    {"78", "Chemotherapy"},
    {"79", "Allergy Testing"},
    {"80", "Immunizations"},
    {"81", "Routine Physical"},
    {"82", "Family Planning"},
    {"83", "Infertility"},
    {"84", "Abortion"},
    {"85", "AIDS"},
    {"86", "Emergency Services"},
    {"87", "Cancer"},
    {"88", "Pharmacy"},
    {"89", "Free Standing Prescription Drug"},
    {"90", "Mail Order Prescription Drug"},
    {"91", "Brand Name Prescription Drug"},
    {"92", "Generic Prescription Drug"},
    {"93", "Podiatry"},
    {"94", "Podiatry - Office Visits"},
    {"95", "Podiatry - Nursing Home Visits"},
    {"96", "Professional (Physician)"},
    {"97", "Anesthesiologist"},
    {"98", "Professional (Physician) Visit - Office"},
    {"99", "Professional (Physician) Visit - Inpatient"},
    {"A0", "Professional (Physician) Visit - Outpatient"},
    {"A1", "Professional (Physician) Visit - Nursing Home"},
    {"A2", "Professional (Physician) Visit - Skilled Nursing Facility"},
    {"A3", "Professional (Physician) Visit - Home"},
    {"A4", "Psychiatric"},
    {"A5", "Psychiatric - Room and Board"},
    {"A6", "Psychotherapy"},
    {"A7", "Psychiatric - Inpatient"},
    {"A8", "Psychiatric - Outpatient"},
    {"A9", "Rehabilitation"},
    {"AA", "Rehabilitation - Room and Board"},
    {"AB", "Rehabilitation - Inpatient"},
    {"AC", "Rehabilitation - Outpatient"},
    {"AD", "Occupational Therapy"},
    {"AE", "Physical Medicine"},
    {"AF", "Speech Therapy"},
    {"AG", "Skilled Nursing Care"},
    {"AH", "Skilled Nursing Care - Room and Board"},
    {"AI", "Substance Abuse"},
    {"AJ", "Alcoholism"},
    {"AK", "Drug Addiction"},
    {"AL", "Vision (Optometry)"},
    {"AM", "Frames"},
    {"AN", "Routine Exam"},
    {"AO", "Lenses"},
    {"AQ", "Nonmedically Necessary Physical"},
    {"AR", "Experimental Drug Therapy"},
    {"BA", "Independent Medical Evaluation"},
    {"BB", "Partial Hospitalization (Psychiatric)"},
    {"BC", "Day Care (Psychiatric)"},
    {"BD", "Cognitive Therapy"},
    {"BE", "Massage Therapy"},
    {"BF", "Pulmonary Rehabilitation"},
    {"BG", "Cardiac Rehabilitation"},
    {"BH", "Pediatric"},
    {"BI", "Nursery"},
    {"BJ", "Skin"},
    {"BK", "Orthopedic"},
    {"BL", "Cardiac"},
    {"BM", "Lymphatic"},
    {"BN", "Gastrointestinal"},
    {"BP", "Endocrine"},
    {"BQ", "Neurology"},
    {"BR", "Eye"},
    {"BS", "Invasive Procedures"},
};

constexpr Code kInsuranceType[] = {
    {"12", "Medicare Secondary Working Aged Beneficiary or Spouse with Employer Group Health "
           "Plan"},
    {"13", "Medicare Secondary End-Stage Renal Disease Beneficiary in the 12 month coordination "
           "period with an employer\u2019s group health plan"},
    {"14", "No-fault Insurance including Auto is Primary"},
    {"15", "Medicare Secondary Worker\u2019s Compensation"},
    {"16", "Medicare Secondary Public Health Service (PHS)or Other Federal Agency"},
    {"41", "Medicare Secondary Black Lung"},
    {"42", "Medicare Secondary Veteran\u2019s Administration"},
    {"43", "Medicare Secondary Disabled Beneficiary Under Age 65 with Large Group Health Plan "
           "(LGHP)"},
    {"47", "Other Liability Insurance is Primary"},
    {"AP", "Auto Insurance Policy"},
    {"C1", "Commercial"},
    {"CO", "Consolidated Omnibus Budget Reconciliation Act (COBRA)"},
    {"CP", "Medicare Conditionally Primary"},
    {"D", "Disability"},
    {"DB", "Disability Benefits"},
    {"EP", "Exclusive Provider Organization"},
    {"FF", "Family or Friends"},
    {"GP", "Group Policy"},
    {"HM", "Health Maintenance Organization (HMO)"},
    {"HN", "Health Maintenance Organization (HMO) - Medicare Risk"},
    {"HS", "Special Low Income Medicare Beneficiary"},
    {"IN", "Indemnity"},
    {"IP", "Individual Policy"},
    {"LC", "Long Term Care"},
    {"LD", "Long Term Policy"},
    {"LI", "Life Insurance"},
    {"LT", "Litigation"},
    {"MA", "Medicare Part A"},
    {"MB", "Medicare Part B"},
    {"MC", "Medicaid"},
    {"MH", "Medigap Part A"},
    {"MI", "Medigap Part B"},
    {"MP", "Medicare Primary"},
    {"OT", "Other"},
    {"PE", "Property Insurance - Personal"},
    {"PL", "Personal"},
    {"PP", "Personal Payment (Cash - No Insurance)"},
    {"PR", "Preferred Provider Organization (PPO)"},
    {"PS", "Point of Service (POS)"},
    {"QM", "Qualified Medicare Beneficiary"},
    {"RP", "Property Insurance - Real"},
    {"SP", "Supplemental Policy"},
    {"TF", "Tax Equity Fiscal Responsibility Act (TEFRA)"},
    {"WC", "Workers Compensation"},
    {"WU", "Wrap Up Policy"},
};

constexpr Code kTimePeriod[] = {
    {"6", "Hour"},          {"7", "Day"},
    {"13", "24 Hours"},     {"21", "Years"},
    {"22", "Service Year"}, {"23", "Calendar Year"},
    {"24", "Year to Date"}, {"25", "Contract"},
    {"26", "Episode"},      {"27", "Visit"},
    {"28", "Outlier"},      {"29", "Remaining"},
    {"30", "Exceeded"},     {"31", "Not Exceeded"},
    {"32", "Lifetime"},     {"33", "Lifetime Remaining"},
    {"34", "Month"},        {"35", "Week"},
    {"36", "Admisson"},
};

constexpr Code kQuantityQualifier[] = {
    {"99", "Quantity Used"},
    {"CA", "Covered - Actual"},
    {"CE", "Covered - Estimated"},
    {"DB", "Deductible Blood Units"},
    {"DY", "Days"},
    {"HS", "Hours"},
    {"LA", "Life-time Reserve - Actual"},
    {"LE", "Life-time Reserve - Estimated"},
    {"MN", "Month"},
    {"P6", "Number of Services or Procedures"},
    {"QA", "Quantity Approved"},
    {"S7", "High Value"},
    {"S8", "Low Value"},
    {"VS", "Visits"},
    {"YY", "Years"},
};

constexpr Code kYesNo[] = {{"N", "No"}, {"U", "Unknown"}, {"Y", "Yes"}};

constexpr Code kReferenceQualifier[] = {
    {"18", "Plan Number"},
    {"1L", "Group or Policy Number"},
    {"1W", "Member Identification Number"},
    {"49", "Family Unit Number"},
    {"6P", "Group Number"},
    {"9F", "Referral Number"},
    {"A6", "Employee Identification Number"},
    {"F6", "Health Insurance Claim (HIC) Number"},
    {"G1", "Prior Authorization Number"},
    {"IG", "Insurance Policy Number"},
    {"N6", "Plan Network Identification Number"},
    {"NQ", "Medicaid Recipient Identification Number"},
};

constexpr Code kDateTimeQualifier[] = {
    {"193", "Period Start"},
    {"194", "Period End"},
    {"198", "Completion"},
    {"290", "Coordination of Benefits"},
    {"292", "Benefit"},
    {"295", "Primary Care Provider"},
    {"304", "Latest Visit or Consultation"},
    {"307", "Eligibility"},
    {"318", "Added"},
    {"348", "Benefit Begin"},
    {"349", "Benefit End"},
    {"356", "Eligibility Begin"},
    {"357", "Eligibility End"},
    {"435", "Admission"},
    {"472", "Service"},
    {"636", "Date of Last Update"},
};

constexpr Code kEntityIdentifier[] = {
    {"13", "Contracted Service Provider"},
    {"1P", "Provider"},
    {"2B", "Third-Party Administrator"},
    {"36", "Employer"},
    {"73", "Other Physician"},
    {"FA", "Facility"},
    {"GP", "Gateway Provider"},
    {"IL", "Insured or Subscriber"},
    {"LR", "Legal Representative"},
    {"P3", "Primary Care Provider"},
    {"P4", "Prior Insurance Carrier"},
    {"P5", "Plan Sponsor"},
    {"PR", "Payer"},
    {"PRP", "Primary Payer"},
    {"SEP", "Secondary Payer"},
    {"TTP", "Tertiary Payer"},
    {"VN", "Vendor"},
    {"X3", "Utilization Management Organization"},
};

QString find(std::span<const Code> list, const QString& code)
{
    if (code.isEmpty())
        return QString();
    const QByteArray key = code.toUtf8();
    for (const Code& c : list)
        if (key == c.code)
            return QString::fromUtf8(c.description);
    return QString();
}

} // namespace

QString EligibilityOrBenefit(const QString& code)
{
    return find(kEligibilityOrBenefit, code);
}
QString CoverageLevel(const QString& code)
{
    return find(kCoverageLevel, code);
}
QString ServiceType(const QString& code)
{
    return find(kServiceType, code);
}
QString InsuranceType(const QString& code)
{
    return find(kInsuranceType, code);
}
QString TimePeriod(const QString& code)
{
    return find(kTimePeriod, code);
}
QString QuantityQualifier(const QString& code)
{
    return find(kQuantityQualifier, code);
}
QString YesNo(const QString& code)
{
    return find(kYesNo, code);
}
QString ReferenceQualifier(const QString& code)
{
    return find(kReferenceQualifier, code);
}
QString DateTimeQualifier(const QString& code)
{
    return find(kDateTimeQualifier, code);
}
QString EntityIdentifier(const QString& code)
{
    return find(kEntityIdentifier, code);
}

std::span<const Code> serviceTypes()
{
    return kServiceType;
}

} // namespace x12codes
