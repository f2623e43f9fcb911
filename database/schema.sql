-- The delivered local database. Text compares without regard to case as the old
-- engine did; currency is INTEGER ten-thousandths; yes/no is INTEGER 0/1; dates and
-- times are TEXT "yyyy-mm-dd HH:MM:SS"; autonumbers never reuse a key.

-- Claims, service lines and batches -------------------------------------------------

CREATE TABLE ClaimBatches (
    BatchID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    BatchNumber              TEXT COLLATE NOCASE,
    CreationDate             TEXT,
    Status                   TEXT COLLATE NOCASE,
    Username                 TEXT COLLATE NOCASE,
    StatusDate               TEXT,
    InterchangeControlNumber TEXT COLLATE NOCASE,
    FileReportXML            TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX ClaimBatches_BatchNumber ON ClaimBatches (BatchNumber);
CREATE INDEX ClaimBatches_Status ON ClaimBatches (Status);
CREATE INDEX ClaimBatches_InterchangeControlNumber ON ClaimBatches (InterchangeControlNumber);

CREATE TABLE Claims (
    ClaimID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    BatchID                  INTEGER,
    BatchNumber              TEXT COLLATE NOCASE,
    ClaimNumber              TEXT COLLATE NOCASE,
    PayerID                  INTEGER DEFAULT 0,
    BillingProviderID        INTEGER DEFAULT 0,
    RenderingProviderID      INTEGER DEFAULT 0,
    RendProvPayerInfo        INTEGER DEFAULT 0,
    FilingIndicator          TEXT COLLATE NOCASE,
    InsuredID                INTEGER DEFAULT 0,
    PatientID                INTEGER DEFAULT 0,
    InsuredPatientRelation   TEXT COLLATE NOCASE,
    Facility                 TEXT COLLATE NOCASE,
    Username                 TEXT COLLATE NOCASE,
    Status                   TEXT COLLATE NOCASE,
    CreationDate             TEXT,
    StatusDate               TEXT,
    InterchangeControlNumber TEXT COLLATE NOCASE,
    ReferringProviderID      INTEGER DEFAULT 0,
    ReferralNumber           TEXT COLLATE NOCASE,
    ReferralDate             TEXT,
    Remarks                  TEXT COLLATE NOCASE,
    ActualServices           INTEGER DEFAULT 1,
    EPSDT                    INTEGER DEFAULT 0,
    PreAuthorizationNumber   TEXT COLLATE NOCASE,
    MedicaidResubmitCode     TEXT COLLATE NOCASE,
    OrthTreatment            INTEGER DEFAULT 0,
    OrthApplianceDatePlaced  TEXT,
    OrthMonthRemaining       NUMERIC,
    OtherFacilityType        TEXT COLLATE NOCASE,
    OtherFacilityName        TEXT COLLATE NOCASE,
    OtherFacilityAddress     TEXT COLLATE NOCASE,
    OtherFacilityCity        TEXT COLLATE NOCASE,
    OtherFacilityState       TEXT COLLATE NOCASE,
    OtherFacilityZipCode     TEXT COLLATE NOCASE,
    CondRelAutoAccident      INTEGER DEFAULT 0,
    CondRelEmployment        INTEGER DEFAULT 0,
    CondRelOtherAccident     INTEGER DEFAULT 0,
    CondRelAnotherParty      INTEGER DEFAULT 0,
    CondRelAutoAccidentState TEXT COLLATE NOCASE,
    CondRelAutoAccidentDate  TEXT,
    SecondaryPayerID         INTEGER DEFAULT 0,
    TerciaryPayerID          INTEGER DEFAULT 0,
    SecondaryInsuredID       INTEGER DEFAULT 0,
    TerciaryInsuredID        INTEGER DEFAULT 0,
    ClaimTotal               INTEGER DEFAULT 0,
    AmountPaid               INTEGER DEFAULT 0,
    OtherFee                 INTEGER DEFAULT 0,
    PermanentMissingTeeth    TEXT COLLATE NOCASE DEFAULT '',
    PrimaryMissingTeeth      TEXT COLLATE NOCASE DEFAULT '',
    -- The service facility's identifier and its qualifier: 24 EIN, 34 SSN, XX NPI.
    OtherFacilityIDQualifier TEXT COLLATE NOCASE,
    OtherFacilityID          TEXT COLLATE NOCASE
);
CREATE INDEX Claims_BatchID ON Claims (BatchID);
-- Not unique: the claim validation refuses a number in use, and a claim created under a
-- clashing generated number must still be made so the user can correct it.
CREATE INDEX Claims_ClaimNumber ON Claims (ClaimNumber);
CREATE INDEX Claims_Status ON Claims (Status);
CREATE INDEX Claims_InterchangeControlNumber ON Claims (InterchangeControlNumber);

CREATE TABLE ClaimsDetails (
    ClaimID            INTEGER NOT NULL,
    LineID             INTEGER NOT NULL,
    ServiceDate        TEXT,
    OralCavityArea1    TEXT COLLATE NOCASE,
    OralCavityArea2    TEXT COLLATE NOCASE,
    OralCavityArea3    TEXT COLLATE NOCASE,
    OralCavityArea4    TEXT COLLATE NOCASE,
    OralCavityArea5    TEXT COLLATE NOCASE,
    ToothNumber        TEXT COLLATE NOCASE,
    ToothSurface1      TEXT COLLATE NOCASE,
    ToothSurface2      TEXT COLLATE NOCASE,
    ToothSurface3      TEXT COLLATE NOCASE,
    ToothSurface4      TEXT COLLATE NOCASE,
    ToothSurface5      TEXT COLLATE NOCASE,
    ProcedureCode      TEXT COLLATE NOCASE,
    ProcedureModifier1 TEXT COLLATE NOCASE,
    ProcedureModifier2 TEXT COLLATE NOCASE,
    ProcedureModifier3 TEXT COLLATE NOCASE,
    ProcedureModifier4 TEXT COLLATE NOCASE,
    Replacement        TEXT COLLATE NOCASE,
    PriorPlacementDate TEXT,
    Quantity           NUMERIC,
    Rate               INTEGER,
    Charges            INTEGER,
    RateID             INTEGER,
    PRIMARY KEY (ClaimID, LineID)
);

-- Clearinghouse exchange --------------------------------------------------------------

CREATE TABLE Outbox (
    MsgID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Username     TEXT COLLATE NOCASE,
    DocNo        TEXT COLLATE NOCASE,
    DocID        INTEGER,
    Body         TEXT COLLATE NOCASE,
    CreationDate TEXT,
    Errors       INTEGER DEFAULT 0
);

CREATE TABLE Message (
    MsgID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Username     TEXT COLLATE NOCASE,
    DocNo        TEXT COLLATE NOCASE,
    DocID        INTEGER,
    Body         TEXT COLLATE NOCASE,
    MsgDate      TEXT,
    CreationDate TEXT,
    StatusID     INTEGER,
    IncMsg       INTEGER
);

CREATE TABLE ErrorLog (
    ErrorID         INTEGER PRIMARY KEY AUTOINCREMENT,
    Message         TEXT COLLATE NOCASE,
    Name            TEXT COLLATE NOCASE,
    DataElement     TEXT COLLATE NOCASE,
    ErrorData       TEXT COLLATE NOCASE,
    ErrorLevel      TEXT COLLATE NOCASE,
    IntCtrlNumber   TEXT COLLATE NOCASE,
    DocumentID      TEXT COLLATE NOCASE,
    ReferenceNumber TEXT COLLATE NOCASE,
    ErrorCode       INTEGER DEFAULT 0,
    ErrorDate       TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX ErrorLog_IntCtrlNumber ON ErrorLog (IntCtrlNumber);
-- The check that a notification delivered again adds no rows.
CREATE INDEX ErrorLog_Received ON ErrorLog (IntCtrlNumber, ReferenceNumber, Message);

-- Reference data from the clearinghouse ----------------------------------------------

CREATE TABLE Entities (
    EntityID            INTEGER PRIMARY KEY,
    EntityTypeID        INTEGER,
    IdentifierCode      TEXT COLLATE NOCASE,
    Identifier          TEXT COLLATE NOCASE,
    IdentifierType      TEXT COLLATE NOCASE,
    ApplicationID       TEXT COLLATE NOCASE,
    SSN                 TEXT COLLATE NOCASE,
    ETIN                TEXT COLLATE NOCASE,
    StrName             TEXT COLLATE NOCASE,
    LastName            TEXT COLLATE NOCASE,
    FirstName           TEXT COLLATE NOCASE,
    MiddleName          TEXT COLLATE NOCASE,
    NamePrefix          TEXT COLLATE NOCASE,
    NameSuffix          TEXT COLLATE NOCASE,
    AccountName         TEXT COLLATE NOCASE,
    ProviderTypeID      TEXT COLLATE NOCASE,
    TaxonomyCode        TEXT COLLATE NOCASE,
    AddressLine1        TEXT COLLATE NOCASE,
    AddressLine2        TEXT COLLATE NOCASE,
    City                TEXT COLLATE NOCASE,
    State               TEXT COLLATE NOCASE,
    Zip                 TEXT COLLATE NOCASE,
    Country             TEXT COLLATE NOCASE,
    PlanID              TEXT COLLATE NOCASE,
    SwitchID            INTEGER DEFAULT 0,
    BillingProviderID   INTEGER DEFAULT 0,
    Active              INTEGER DEFAULT 0,
    CreationDate        TEXT,
    LastUpdate          TEXT,
    PayToProviderID     INTEGER DEFAULT 0,
    ProvidesEligibility INTEGER DEFAULT 0
);
CREATE INDEX Entities_IdentifierCode ON Entities (IdentifierCode);
CREATE INDEX Entities_ETIN ON Entities (ETIN);

CREATE TABLE Users (
    UserID              INTEGER,
    EntityID            INTEGER,
    UserName            TEXT COLLATE NOCASE,
    Password            TEXT,
    Name                TEXT COLLATE NOCASE,
    Phone               TEXT COLLATE NOCASE,
    Email               TEXT COLLATE NOCASE,
    UserTypeID          INTEGER,
    RestrictionsList    TEXT COLLATE NOCASE,
    Blocked             INTEGER DEFAULT 0,
    Active              INTEGER DEFAULT 0,
    IsWebUser           INTEGER DEFAULT 0,
    MustChangePwd       INTEGER DEFAULT 0,
    LastUpdate          TEXT,
    UserCreationDate    TEXT,
    UserExpirationDate  TEXT COLLATE NOCASE,
    InactivityDaysCount INTEGER
);
CREATE INDEX Users_UserName ON Users (UserName);

-- Master data --------------------------------------------------------------------------

CREATE TABLE Members (
    MemberID        INTEGER PRIMARY KEY,
    SubsID          INTEGER DEFAULT 0,
    SubsIDPayerID   INTEGER DEFAULT 0,
    RelCond         TEXT COLLATE NOCASE,
    SSN             TEXT COLLATE NOCASE,
    EntityType      INTEGER,
    FirstName       TEXT COLLATE NOCASE,
    LastName        TEXT COLLATE NOCASE,
    MiddleName      TEXT COLLATE NOCASE,
    BirthDate       TEXT,
    Sex             TEXT COLLATE NOCASE,
    Weight          NUMERIC,
    PregnancyInd    TEXT COLLATE NOCASE,
    AddressLine1    TEXT COLLATE NOCASE,
    AddressLine2    TEXT COLLATE NOCASE,
    City            TEXT COLLATE NOCASE,
    State           TEXT COLLATE NOCASE,
    ZipCode         TEXT COLLATE NOCASE,
    Country         TEXT COLLATE NOCASE,
    InfoReleaseCode TEXT COLLATE NOCASE DEFAULT 'Y',
    Active          INTEGER DEFAULT 0,
    Notes           TEXT COLLATE NOCASE
);
CREATE INDEX Members_SubsID ON Members (SubsID);
CREATE INDEX Members_LastName ON Members (LastName);
CREATE INDEX Members_SSN ON Members (SSN);

CREATE TABLE MemberNoXPayers (
    PayerID   INTEGER,
    MemberID  INTEGER DEFAULT 0,
    MemberNo  TEXT COLLATE NOCASE,
    GroupNo   TEXT COLLATE NOCASE,
    RecIndex  INTEGER DEFAULT 0,
    GroupName TEXT COLLATE NOCASE
);
CREATE INDEX MemberNoXPayers_MemberID ON MemberNoXPayers (MemberID, PayerID);
CREATE INDEX MemberNoXPayers_MemberNo ON MemberNoXPayers (MemberNo);

CREATE TABLE MasterProviders (
    ProviderID         INTEGER PRIMARY KEY,
    ETIN               TEXT COLLATE NOCASE,
    EtinType           TEXT COLLATE NOCASE,
    TaxonomyCode       TEXT COLLATE NOCASE,
    EntityTypeID       INTEGER DEFAULT 0,
    Name               TEXT COLLATE NOCASE,
    LastName           TEXT COLLATE NOCASE,
    FirstName          TEXT COLLATE NOCASE,
    MiddleName         TEXT COLLATE NOCASE,
    NamePrefix         TEXT COLLATE NOCASE,
    NameSuffix         TEXT COLLATE NOCASE,
    AddressLine1       TEXT COLLATE NOCASE,
    AddressLine2       TEXT COLLATE NOCASE,
    City               TEXT COLLATE NOCASE,
    State              TEXT COLLATE NOCASE,
    ZipCode            TEXT COLLATE NOCASE,
    Country            TEXT COLLATE NOCASE,
    MedicareAssignment TEXT COLLATE NOCASE,
    IsBilling          INTEGER DEFAULT 0,
    IsRendering        INTEGER DEFAULT 0,
    IsReferring        INTEGER DEFAULT 0,
    Active             INTEGER DEFAULT 0,
    NPINumber          TEXT COLLATE NOCASE,
    UseNPI             INTEGER DEFAULT 0,
    Identifier         TEXT COLLATE NOCASE,
    IdentifierType     TEXT COLLATE NOCASE,
    -- 1 for a provider entered at this practice (ids from 1000000000 up), 0 for one
    -- received from the clearinghouse under its entity id.
    IsLocal            INTEGER DEFAULT 0
);

-- A synchronisation writes the columns only it knows (Identifier, IdentifierType,
-- NamePrefix, NameSuffix); such a write, or an insert that would replace the row, never
-- lands on a provider entered here.
CREATE TRIGGER MasterProviders_KeepLocal BEFORE UPDATE OF Identifier, IdentifierType, NamePrefix, NameSuffix ON MasterProviders
WHEN OLD.IsLocal <> 0
BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER MasterProviders_KeepLocalRow BEFORE INSERT ON MasterProviders
WHEN NEW.IsLocal = 0 AND EXISTS (SELECT 1 FROM MasterProviders WHERE ProviderID = NEW.ProviderID AND IsLocal <> 0)
BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TABLE PayerInfo (
    PayerInfoID INTEGER PRIMARY KEY AUTOINCREMENT,
    ProviderID  INTEGER DEFAULT 0,
    PayerID     INTEGER,
    PlanID      TEXT COLLATE NOCASE,
    Identifier  TEXT COLLATE NOCASE,
    Qualifier   TEXT COLLATE NOCASE
);
CREATE INDEX PayerInfo_ProviderID ON PayerInfo (ProviderID);
CREATE INDEX PayerInfo_PayerID ON PayerInfo (PayerID);

CREATE TABLE ProcedureRates (
    RateID         INTEGER PRIMARY KEY AUTOINCREMENT,
    PayerID        INTEGER,
    PlanID         INTEGER DEFAULT 0,
    ProcCode       TEXT COLLATE NOCASE,
    RevCode        TEXT COLLATE NOCASE DEFAULT '',
    Mod1           TEXT COLLATE NOCASE DEFAULT '',
    Mod2           TEXT COLLATE NOCASE DEFAULT '',
    Mod3           TEXT COLLATE NOCASE DEFAULT '',
    Mod4           TEXT COLLATE NOCASE DEFAULT '',
    PriceQlv       INTEGER DEFAULT 0,
    PriceLocal     INTEGER DEFAULT 0,
    EffectiveDate  TEXT DEFAULT '1900-01-01 00:00:00',
    ExpirationDate TEXT DEFAULT '2039-12-31 00:00:00'
);
-- A rate's key: a write that would repeat it is refused.
CREATE UNIQUE INDEX ProcedureRates_Key ON ProcedureRates
    (PayerID, PlanID, ProcCode, RevCode, Mod1, Mod2, Mod3, Mod4, EffectiveDate, ExpirationDate);

-- Eligibility answer shown last ----------------------------------------------------

CREATE TABLE EligBenefitsTemp (
    InfoID    INTEGER PRIMARY KEY AUTOINCREMENT,
    InfoTitle TEXT COLLATE NOCASE,
    InfoDesc  TEXT COLLATE NOCASE,
    InfoValue TEXT COLLATE NOCASE
);

-- Code tables ----------------------------------------------------------------------

CREATE TABLE Codes_FilingIndicators (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_FilingIndicators_Code ON Codes_FilingIndicators (Code);
CREATE TABLE Codes_Sex (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_Sex_Code ON Codes_Sex (Code);
CREATE TABLE Codes_EntityTypes (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_EntityTypes_Code ON Codes_EntityTypes (Code);
CREATE TABLE Codes_PatientRelationShipToInsured (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_PatientRelationShipToInsured_Code
    ON Codes_PatientRelationShipToInsured (Code);
CREATE TABLE Codes_Facilities (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_Facilities_Code ON Codes_Facilities (Code);
CREATE TABLE Codes_OtherFacilityTypes (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_OtherFacilityTypes_Code ON Codes_OtherFacilityTypes (Code);
CREATE TABLE Codes_OralCavityArea (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_OralCavityArea_Code ON Codes_OralCavityArea (Code);
CREATE TABLE Codes_ToothSurface (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_ToothSurface_Code ON Codes_ToothSurface (Code);
CREATE TABLE Codes_States (
    Code TEXT COLLATE NOCASE NOT NULL, Description TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE UNIQUE INDEX Codes_States_Code ON Codes_States (Code);

-- Replaced wholesale by the full synchronisation; a reply may repeat a code.
CREATE TABLE Codes_ICD9 (Code TEXT COLLATE NOCASE, Description TEXT COLLATE NOCASE);
CREATE INDEX Codes_ICD9_Code ON Codes_ICD9 (Code);
CREATE TABLE Codes_ProcedureCodesCDT (
    Code TEXT COLLATE NOCASE, Description TEXT COLLATE NOCASE, Level TEXT COLLATE NOCASE,
    Type TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE INDEX Codes_ProcedureCodesCDT_Code ON Codes_ProcedureCodesCDT (Code);
CREATE TABLE Codes_ProcedureCodes (
    Code TEXT COLLATE NOCASE, Description TEXT COLLATE NOCASE, Level TEXT COLLATE NOCASE,
    Type TEXT COLLATE NOCASE, Priority INTEGER DEFAULT 0);
CREATE INDEX Codes_ProcedureCodes_Code ON Codes_ProcedureCodes (Code);

-- Yes/no columns: the old engine turned the texts "true"/"false" (and "yes"/"no", "-1")
-- written into them into truth values, and the editors rely on it. These triggers do the
-- same, so every stored flag is 0 or 1 and "<> 0" tests hold.

CREATE TRIGGER Claims_YesNoInsert AFTER INSERT ON Claims
WHEN typeof(NEW.ActualServices) = 'text' OR typeof(NEW.EPSDT) = 'text' OR typeof(NEW.OrthTreatment) = 'text' OR typeof(NEW.CondRelAutoAccident) = 'text' OR typeof(NEW.CondRelEmployment) = 'text' OR typeof(NEW.CondRelOtherAccident) = 'text' OR typeof(NEW.CondRelAnotherParty) = 'text'
BEGIN
    UPDATE Claims SET
        ActualServices = CASE WHEN typeof(ActualServices) <> 'text' THEN ActualServices WHEN lower(trim(ActualServices)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(ActualServices)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(ActualServices AS INTEGER) <> 0 END,
        EPSDT = CASE WHEN typeof(EPSDT) <> 'text' THEN EPSDT WHEN lower(trim(EPSDT)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(EPSDT)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(EPSDT AS INTEGER) <> 0 END,
        OrthTreatment = CASE WHEN typeof(OrthTreatment) <> 'text' THEN OrthTreatment WHEN lower(trim(OrthTreatment)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(OrthTreatment)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(OrthTreatment AS INTEGER) <> 0 END,
        CondRelAutoAccident = CASE WHEN typeof(CondRelAutoAccident) <> 'text' THEN CondRelAutoAccident WHEN lower(trim(CondRelAutoAccident)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelAutoAccident)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelAutoAccident AS INTEGER) <> 0 END,
        CondRelEmployment = CASE WHEN typeof(CondRelEmployment) <> 'text' THEN CondRelEmployment WHEN lower(trim(CondRelEmployment)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelEmployment)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelEmployment AS INTEGER) <> 0 END,
        CondRelOtherAccident = CASE WHEN typeof(CondRelOtherAccident) <> 'text' THEN CondRelOtherAccident WHEN lower(trim(CondRelOtherAccident)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelOtherAccident)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelOtherAccident AS INTEGER) <> 0 END,
        CondRelAnotherParty = CASE WHEN typeof(CondRelAnotherParty) <> 'text' THEN CondRelAnotherParty WHEN lower(trim(CondRelAnotherParty)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelAnotherParty)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelAnotherParty AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Claims_YesNoUpdate AFTER UPDATE OF ActualServices, EPSDT, OrthTreatment, CondRelAutoAccident, CondRelEmployment, CondRelOtherAccident, CondRelAnotherParty ON Claims
WHEN typeof(NEW.ActualServices) = 'text' OR typeof(NEW.EPSDT) = 'text' OR typeof(NEW.OrthTreatment) = 'text' OR typeof(NEW.CondRelAutoAccident) = 'text' OR typeof(NEW.CondRelEmployment) = 'text' OR typeof(NEW.CondRelOtherAccident) = 'text' OR typeof(NEW.CondRelAnotherParty) = 'text'
BEGIN
    UPDATE Claims SET
        ActualServices = CASE WHEN typeof(ActualServices) <> 'text' THEN ActualServices WHEN lower(trim(ActualServices)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(ActualServices)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(ActualServices AS INTEGER) <> 0 END,
        EPSDT = CASE WHEN typeof(EPSDT) <> 'text' THEN EPSDT WHEN lower(trim(EPSDT)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(EPSDT)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(EPSDT AS INTEGER) <> 0 END,
        OrthTreatment = CASE WHEN typeof(OrthTreatment) <> 'text' THEN OrthTreatment WHEN lower(trim(OrthTreatment)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(OrthTreatment)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(OrthTreatment AS INTEGER) <> 0 END,
        CondRelAutoAccident = CASE WHEN typeof(CondRelAutoAccident) <> 'text' THEN CondRelAutoAccident WHEN lower(trim(CondRelAutoAccident)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelAutoAccident)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelAutoAccident AS INTEGER) <> 0 END,
        CondRelEmployment = CASE WHEN typeof(CondRelEmployment) <> 'text' THEN CondRelEmployment WHEN lower(trim(CondRelEmployment)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelEmployment)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelEmployment AS INTEGER) <> 0 END,
        CondRelOtherAccident = CASE WHEN typeof(CondRelOtherAccident) <> 'text' THEN CondRelOtherAccident WHEN lower(trim(CondRelOtherAccident)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelOtherAccident)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelOtherAccident AS INTEGER) <> 0 END,
        CondRelAnotherParty = CASE WHEN typeof(CondRelAnotherParty) <> 'text' THEN CondRelAnotherParty WHEN lower(trim(CondRelAnotherParty)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(CondRelAnotherParty)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(CondRelAnotherParty AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Entities_YesNoInsert AFTER INSERT ON Entities
WHEN typeof(NEW.Active) = 'text' OR typeof(NEW.ProvidesEligibility) = 'text'
BEGIN
    UPDATE Entities SET
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        ProvidesEligibility = CASE WHEN typeof(ProvidesEligibility) <> 'text' THEN ProvidesEligibility WHEN lower(trim(ProvidesEligibility)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(ProvidesEligibility)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(ProvidesEligibility AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Entities_YesNoUpdate AFTER UPDATE OF Active, ProvidesEligibility ON Entities
WHEN typeof(NEW.Active) = 'text' OR typeof(NEW.ProvidesEligibility) = 'text'
BEGIN
    UPDATE Entities SET
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        ProvidesEligibility = CASE WHEN typeof(ProvidesEligibility) <> 'text' THEN ProvidesEligibility WHEN lower(trim(ProvidesEligibility)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(ProvidesEligibility)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(ProvidesEligibility AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Users_YesNoInsert AFTER INSERT ON Users
WHEN typeof(NEW.Blocked) = 'text' OR typeof(NEW.Active) = 'text' OR typeof(NEW.IsWebUser) = 'text' OR typeof(NEW.MustChangePwd) = 'text'
BEGIN
    UPDATE Users SET
        Blocked = CASE WHEN typeof(Blocked) <> 'text' THEN Blocked WHEN lower(trim(Blocked)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Blocked)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Blocked AS INTEGER) <> 0 END,
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        IsWebUser = CASE WHEN typeof(IsWebUser) <> 'text' THEN IsWebUser WHEN lower(trim(IsWebUser)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsWebUser)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsWebUser AS INTEGER) <> 0 END,
        MustChangePwd = CASE WHEN typeof(MustChangePwd) <> 'text' THEN MustChangePwd WHEN lower(trim(MustChangePwd)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(MustChangePwd)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(MustChangePwd AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Users_YesNoUpdate AFTER UPDATE OF Blocked, Active, IsWebUser, MustChangePwd ON Users
WHEN typeof(NEW.Blocked) = 'text' OR typeof(NEW.Active) = 'text' OR typeof(NEW.IsWebUser) = 'text' OR typeof(NEW.MustChangePwd) = 'text'
BEGIN
    UPDATE Users SET
        Blocked = CASE WHEN typeof(Blocked) <> 'text' THEN Blocked WHEN lower(trim(Blocked)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Blocked)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Blocked AS INTEGER) <> 0 END,
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        IsWebUser = CASE WHEN typeof(IsWebUser) <> 'text' THEN IsWebUser WHEN lower(trim(IsWebUser)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsWebUser)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsWebUser AS INTEGER) <> 0 END,
        MustChangePwd = CASE WHEN typeof(MustChangePwd) <> 'text' THEN MustChangePwd WHEN lower(trim(MustChangePwd)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(MustChangePwd)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(MustChangePwd AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Members_YesNoInsert AFTER INSERT ON Members
WHEN typeof(NEW.Active) = 'text'
BEGIN
    UPDATE Members SET
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER Members_YesNoUpdate AFTER UPDATE OF Active ON Members
WHEN typeof(NEW.Active) = 'text'
BEGIN
    UPDATE Members SET
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER MasterProviders_YesNoInsert AFTER INSERT ON MasterProviders
WHEN typeof(NEW.IsBilling) = 'text' OR typeof(NEW.IsRendering) = 'text' OR typeof(NEW.IsReferring) = 'text' OR typeof(NEW.Active) = 'text' OR typeof(NEW.UseNPI) = 'text'
BEGIN
    UPDATE MasterProviders SET
        IsBilling = CASE WHEN typeof(IsBilling) <> 'text' THEN IsBilling WHEN lower(trim(IsBilling)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsBilling)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsBilling AS INTEGER) <> 0 END,
        IsRendering = CASE WHEN typeof(IsRendering) <> 'text' THEN IsRendering WHEN lower(trim(IsRendering)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsRendering)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsRendering AS INTEGER) <> 0 END,
        IsReferring = CASE WHEN typeof(IsReferring) <> 'text' THEN IsReferring WHEN lower(trim(IsReferring)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsReferring)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsReferring AS INTEGER) <> 0 END,
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        UseNPI = CASE WHEN typeof(UseNPI) <> 'text' THEN UseNPI WHEN lower(trim(UseNPI)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(UseNPI)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(UseNPI AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER MasterProviders_YesNoUpdate AFTER UPDATE OF IsBilling, IsRendering, IsReferring, Active, UseNPI ON MasterProviders
WHEN typeof(NEW.IsBilling) = 'text' OR typeof(NEW.IsRendering) = 'text' OR typeof(NEW.IsReferring) = 'text' OR typeof(NEW.Active) = 'text' OR typeof(NEW.UseNPI) = 'text'
BEGIN
    UPDATE MasterProviders SET
        IsBilling = CASE WHEN typeof(IsBilling) <> 'text' THEN IsBilling WHEN lower(trim(IsBilling)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsBilling)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsBilling AS INTEGER) <> 0 END,
        IsRendering = CASE WHEN typeof(IsRendering) <> 'text' THEN IsRendering WHEN lower(trim(IsRendering)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsRendering)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsRendering AS INTEGER) <> 0 END,
        IsReferring = CASE WHEN typeof(IsReferring) <> 'text' THEN IsReferring WHEN lower(trim(IsReferring)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(IsReferring)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(IsReferring AS INTEGER) <> 0 END,
        Active = CASE WHEN typeof(Active) <> 'text' THEN Active WHEN lower(trim(Active)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(Active)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(Active AS INTEGER) <> 0 END,
        UseNPI = CASE WHEN typeof(UseNPI) <> 'text' THEN UseNPI WHEN lower(trim(UseNPI)) IN ('true', 'yes', 'on') THEN 1 WHEN lower(trim(UseNPI)) IN ('false', 'no', 'off', '') THEN 0 ELSE CAST(UseNPI AS INTEGER) <> 0 END
    WHERE rowid = NEW.rowid;
END;

-- Claims tracking ----------------------------------------------------------------------
-- Outer joins throughout: a claim without batch, plan, payer or patient is still listed.

CREATE VIEW ViewClaimsStep3 AS
SELECT C.BatchID AS BatchID, C.ClaimID AS ClaimID,
       COALESCE(B.BatchNumber, C.BatchNumber) AS BatchNumber, C.ClaimNumber AS ClaimNumber,
       C.ClaimTotal AS ClaimTotal, C.Username AS Username, C.CreationDate AS CreationDate,
       C.Status AS Status, E.AccountName AS PayerName,
       CASE WHEN M.MemberID IS NULL THEN NULL
            ELSE TRIM(COALESCE(M.LastName, '')
                      || CASE WHEN COALESCE(M.FirstName, '') <> '' THEN ', ' || M.FirstName ELSE '' END
                      || CASE WHEN COALESCE(M.MiddleName, '') <> '' THEN ' ' || M.MiddleName ELSE '' END)
       END AS PatientName,
       C.InterchangeControlNumber AS InterchangeControlNumber
FROM Claims C
LEFT JOIN ClaimBatches B ON B.BatchID = C.BatchID
LEFT JOIN PayerInfo P ON P.PayerInfoID = C.PayerID
LEFT JOIN Entities E ON E.EntityID = P.PayerID
LEFT JOIN Members M ON M.MemberID = C.PatientID;

-- Pending batches: every batch that is neither processed nor printed (or has no row).
-- Errors counts the rows the claim-error window lists for the claim.
CREATE VIEW ViewClaims2 AS
SELECT S.BatchID, S.ClaimID, S.BatchNumber, S.ClaimNumber, S.ClaimTotal, S.Username,
       S.CreationDate, S.Status, S.PayerName, S.PatientName, S.InterchangeControlNumber,
       (SELECT COUNT(*) FROM ErrorLog L
        WHERE L.IntCtrlNumber = S.InterchangeControlNumber AND L.ErrorCode <> 0
          AND (L.ReferenceNumber IS NULL OR L.ReferenceNumber = ''
               OR L.ReferenceNumber = S.ClaimNumber)) AS Errors
FROM ViewClaimsStep3 S
WHERE NOT EXISTS (SELECT 1 FROM ClaimBatches B
                  WHERE B.BatchID = S.BatchID AND B.Status IN ('P', 'M'));

-- Processed batches, the newest ten by default; the program rebuilds it from the view
-- options with the same text and another limit.
CREATE VIEW ViewClaims1 AS
SELECT S.BatchID, S.ClaimID, S.BatchNumber, S.ClaimNumber, S.ClaimTotal, S.Username,
       S.CreationDate, S.Status, S.PayerName, S.PatientName, S.InterchangeControlNumber,
       CASE WHEN S.Status = 'D' THEN
           (SELECT COUNT(*) FROM ErrorLog L
            WHERE L.ErrorCode = 2 AND L.IntCtrlNumber = S.InterchangeControlNumber
              AND (L.ReferenceNumber IS NULL OR L.ReferenceNumber = ''
                   OR L.ReferenceNumber = 'UNKNOWN' OR L.ReferenceNumber = S.ClaimNumber))
       ELSE 0 END AS Errors
FROM ViewClaimsStep3 S
WHERE S.BatchID IN (SELECT BatchID FROM ClaimBatches WHERE Status IN ('P', 'M')
                    ORDER BY BatchID DESC LIMIT 10);
