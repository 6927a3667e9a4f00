-- Optional objects of the main database. The program looks each of them up
-- in the system tables and hides or skips what it needs them for when they
-- are absent; a database built without this file is an older one.

-- Shop-wide settings shown by the settings window only when present.
ALTER TABLE CONFIG ADD LOGGING VARCHAR(1) DEFAULT 'N';
ALTER TABLE CONFIG ADD ENABLEPRODUCTIMAGES VARCHAR(1) DEFAULT '0';
ALTER TABLE CONFIG ADD ANTICIPO NUMERIC(18,4) DEFAULT 0;
ALTER TABLE CONFIG ADD TIPOANTICIPO INTEGER DEFAULT 1;
ALTER TABLE CONFIG ADD DIASAPARTADO INTEGER DEFAULT 30;

-- Card-payment commission of open-ticket lines; the line insert writes both
-- columns only when COMISIONTARJETA exists.
ALTER TABLE VENTASAREAS ADD COMISIONTARJETA NUMERIC(18,4) DEFAULT 0;
ALTER TABLE VENTASAREAS ADD ISPAGOTARJETA SMALLINT DEFAULT 0;

-- Catalogue synchronisation switches between branches: one row, updated
-- without WHERE and never inserted by the program, so the row comes with
-- the table.
CREATE TABLE SYNCCATALOGOS (
  ENABLESINCRONIZACION VARCHAR(1) DEFAULT 'N',
  ALMACENES            VARCHAR(1) DEFAULT 'N',
  ARTICULOS            VARCHAR(1) DEFAULT 'N',
  CATEGORIAS           VARCHAR(1) DEFAULT 'N',
  CLIENTES             VARCHAR(1) DEFAULT 'N',
  DEPARTAMENTOS        VARCHAR(1) DEFAULT 'N',
  IMPUESTOS            VARCHAR(1) DEFAULT 'N',
  PROVEEDORES          VARCHAR(1) DEFAULT 'N',
  UBICACIONES          VARCHAR(1) DEFAULT 'N',
  UNIDADES             VARCHAR(1) DEFAULT 'N',
  MULTIPRECIOS         VARCHAR(1) DEFAULT 'N',
  EQUIVALENCIAS        VARCHAR(1) DEFAULT 'N',
  TIPOSPAGO            VARCHAR(1) DEFAULT 'N',
  DESCUENTOS           VARCHAR(1) DEFAULT 'N',
  PROMOCIONES          VARCHAR(1) DEFAULT 'N'
);

INSERT INTO SYNCCATALOGOS (ENABLESINCRONIZACION, ALMACENES, ARTICULOS,
  CATEGORIAS, CLIENTES, DEPARTAMENTOS, IMPUESTOS, PROVEEDORES, UBICACIONES,
  UNIDADES, MULTIPRECIOS, EQUIVALENCIAS, TIPOSPAGO, DESCUENTOS, PROMOCIONES)
VALUES ('N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N');

-- Article descriptions of the maker's shared catalogue, enciphered with the
-- user key (Base64 text). Read only.
CREATE TABLE ARTICULOS_REZ (
  CODIGO     VARCHAR(20),
  DESC_CORTA VARCHAR(1000),
  DESC_LARGA VARCHAR(1000)
);
CREATE INDEX IX_ARTICULOS_REZ_CODIGO ON ARTICULOS_REZ (CODIGO);
