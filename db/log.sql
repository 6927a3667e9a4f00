-- Log database (base/Log.fdb): one row per log line echoed while the shop
-- setting Logging is "S". Rows are only appended; no key.
CREATE TABLE LOG (
  CAJA      INTEGER,
  FECHAHORA TIMESTAMP,
  NIVEL     VARCHAR(30),
  EVENTO    BLOB SUB_TYPE TEXT
);
CREATE INDEX IX_LOG_FECHAHORA ON LOG (FECHAHORA);
