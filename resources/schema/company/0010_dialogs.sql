-- The shared dialogs of the slip windows: captions, decimals and rounding of
-- the pack-size and quantity formulas.

ALTER TABLE IriSuKsnshk ADD COLUMN cKsnAtaiNm1 VARCHAR(20) NOT NULL DEFAULT '';  -- 値1の名称
ALTER TABLE IriSuKsnshk ADD COLUMN cKsnAtaiNm2 VARCHAR(20) NOT NULL DEFAULT '';  -- 値2の名称
ALTER TABLE IriSuKsnshk ADD COLUMN cKsnAtaiNm3 VARCHAR(20) NOT NULL DEFAULT '';  -- 値3の名称
ALTER TABLE IriSuKsnshk ADD COLUMN iKsnDecKetaSu SMALLINT NOT NULL DEFAULT 0;    -- 計算結果の小数桁数 (0..4)
ALTER TABLE IriSuKsnshk ADD COLUMN iKsnHsShr SMALLINT NOT NULL DEFAULT 3;        -- 端数処理 (1 切捨, 2 切上, 3 四捨五入)
