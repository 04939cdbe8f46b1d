-- The batch lists read a page from the last row's key on, in the list's
-- order: slips by slip number, customers by code, the EDP number settling
-- equal numbers. An index in exactly that order lets a page stop after its
-- rows instead of sorting every row of the selection.
CREATE INDEX ix_UrgDnpy_list ON UrgDnpy (cUrgDnpyNo, iUrgEDPNo);
CREATE INDEX ix_Tksk_list ON Tksk (cTkskCd, iTkskEDPNo);
