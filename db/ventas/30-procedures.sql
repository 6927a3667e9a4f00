-- Stored procedures of the main database.

SET TERM ^ ;

-- Stores the comment of a sale line and answers the key of its VENTASCOMENT
-- row: "SELECT clavecoment FROM insertacoment('...')". Every call gets a row
-- of its own, so the sale save never scans the comments already stored.
CREATE PROCEDURE INSERTACOMENT (
  COMENTARIO VARCHAR(1000)
)
RETURNS (
  CLAVECOMENT INTEGER
)
AS
BEGIN
  INSERT INTO VENTASCOMENT (COMENTARIO) VALUES (:COMENTARIO)
    RETURNING CLAVE INTO :CLAVECOMENT;
  SUSPEND;
END^

SET TERM ; ^
