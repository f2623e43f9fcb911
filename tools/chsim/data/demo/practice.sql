-- The demonstration practice's own records, which no synchronisation brings: the billing
-- provider BRIGHT SMILE DENTAL GROUP (1001) and the rendering dentist DANIEL OKAFOR (1003)
-- with a plan at NORTHWIND DENTAL PLAN (201), and one insured member of that plan,
-- ADA OKONKWO, member number NW100200. scripts/run adds them to a fresh database.
INSERT INTO PayerInfo (ProviderID, PayerID, PlanID, Identifier, Qualifier)
VALUES (1001, 201, 'NWD-PPO', '', ''), (1003, 201, 'NWD-PPO', '', '');

INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, SSN, EntityType, FirstName,
                     LastName, MiddleName, BirthDate, Sex, AddressLine1, AddressLine2, City,
                     State, ZipCode, Country, InfoReleaseCode, Active, Notes)
VALUES (1, 0, 0, '18', '', 1, 'ADA', 'OKONKWO', 'N', '1978-04-12 00:00:00', 'F',
        '3 ELM STREET', '', 'SPRINGFIELD', 'IL', '62704', 'US', 'Y', 1, '');

INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo, RecIndex, GroupName)
VALUES (201, 1, 'NW100200', '', 0, '');
