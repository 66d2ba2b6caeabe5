-- Objects every plant has beside its business tables, and the plant's routines. Runs after
-- schema.sql. The routines live in the public schema so that statements call them by their
-- unqualified names, the same names the SQLite plant registers on its connections.
-- Each database session sees only its own key lists, hand-over rows and inconsistencies: the
-- views filter on sessao(), an id drawn once per session. The id begins with the session's server
-- process number, which the session cannot change: a value set by hand to another session's id is not
-- taken, and a new id is drawn.

CREATE TABLE public.dual (dummy VARCHAR(1));
INSERT INTO public.dual (dummy) VALUES ('X');

CREATE OR REPLACE FUNCTION public.sessao() RETURNS TEXT LANGUAGE plpgsql STABLE AS $$
DECLARE
    s TEXT := current_setting('kelda.sessao', true);
BEGIN
    IF s IS NULL OR s = '' OR split_part(s, '-', 1) <> CAST(pg_backend_pid() AS TEXT) THEN
        s := CAST(pg_backend_pid() AS TEXT) || '-' || CAST(gen_random_uuid() AS TEXT);
        PERFORM set_config('kelda.sessao', s, false);
    END IF;
    RETURN s;
END $$;

-- The database user of the session, as the plant writes it in user columns.
CREATE OR REPLACE FUNCTION public.usuario() RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT UPPER(CAST(session_user AS TEXT))
$$;

-- Seconds the server clock is set away from real time (plant setting DESLOCAMENTO_RELOGIO).
CREATE OR REPLACE FUNCTION public.deslocamento_relogio() RETURNS NUMERIC LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT CAST(valor AS NUMERIC) FROM kelda.parametro_planta
                      WHERE nome = 'DESLOCAMENTO_RELOGIO'), 0)
$$;

-- The server's local date and time, to the second: one value for the whole statement (the time the
-- statement began), so that every row one statement writes carries the same time.
CREATE OR REPLACE FUNCTION public.sysdate() RETURNS TIMESTAMP(0) LANGUAGE sql STABLE AS $$
    SELECT CAST(date_trunc('second', CAST(statement_timestamp() AS TIMESTAMP)
                + make_interval(secs => CAST(public.deslocamento_relogio() AS DOUBLE PRECISION))) AS TIMESTAMP(0))
$$;

-- Block and release writes of all sessions run one after the other: each waits here, inside its
-- transaction, until the write before it has committed or rolled back (the lock ends with the
-- transaction). The key is this plant's own, fixed number.
CREATE OR REPLACE FUNCTION public.trava_bloqueios() RETURNS INTEGER LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(5147210510);
    RETURN 1;
END $$;

-- The same lock, waited for at most `espera` milliseconds (0: without limit); a longer wait ends in
-- SQLSTATE 55P03 and the caller's transaction is rolled back. The limit holds for this wait only: the
-- transaction's own lock_timeout is put back once the lock is held.
CREATE OR REPLACE FUNCTION public.trava_bloqueios(espera NUMERIC) RETURNS INTEGER LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    anterior TEXT := current_setting('lock_timeout');
BEGIN
    PERFORM set_config('lock_timeout', CAST(CAST(GREATEST(COALESCE(espera, 0), 0) AS BIGINT) AS TEXT), true);
    PERFORM pg_advisory_xact_lock(5147210510);
    PERFORM set_config('lock_timeout', anterior, true);
    RETURN 1;
END $$;

CREATE OR REPLACE FUNCTION public.trunc_data(d TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(date_trunc('day', d) AS TIMESTAMP(0))
$$;

CREATE OR REPLACE FUNCTION public.soma_dias(d TIMESTAMP, dias NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(d + make_interval(secs => CAST(dias * 86400 AS DOUBLE PRECISION)) AS TIMESTAMP(0))
$$;

CREATE OR REPLACE FUNCTION public.set_empresa(empresa NUMERIC) RETURNS VOID LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('kelda.empresa', CAST(empresa AS TEXT), false);
END $$;

CREATE OR REPLACE FUNCTION public.get_empresa() RETURNS NUMERIC LANGUAGE sql STABLE AS $$
    SELECT CAST(NULLIF(current_setting('kelda.empresa', true), '') AS NUMERIC)
$$;

-- National-language settings of the session: day-first dates on input, ISO on output.
CREATE OR REPLACE FUNCTION public.set_nls_parameters() RETURNS VOID LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('kelda.nls', 'PORTUGUESE', false);
END $$;

CREATE OR REPLACE FUNCTION public.nls_ativo() RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('kelda.nls', true), '')
$$;

-- Key lists
CREATE TABLE kelda.clausula_in_sessao (
    id        BIGSERIAL PRIMARY KEY,
    sessao    VARCHAR(60) NOT NULL DEFAULT public.sessao(),
    chave     INTEGER NOT NULL,
    numero    NUMERIC,
    data      TIMESTAMP(0),
    caracter  VARCHAR(4000)
);
CREATE INDEX ix_clausula_in_sessao ON kelda.clausula_in_sessao (sessao, chave, numero);
CREATE VIEW kelda.clausula_in AS
    SELECT id, chave, numero, data, caracter FROM kelda.clausula_in_sessao WHERE sessao = public.sessao();

-- Session hand-over rows
CREATE TABLE kelda.kelda_session_dados (
    id       BIGSERIAL PRIMARY KEY,
    sessao   VARCHAR(60) NOT NULL DEFAULT public.sessao(),
    name     VARCHAR(200) NOT NULL,
    c_value  VARCHAR(4000),
    n_value  NUMERIC
);
CREATE INDEX ix_kelda_session_dados ON kelda.kelda_session_dados (sessao, name);
CREATE VIEW kelda.kelda_session AS
    SELECT id, name, c_value, n_value FROM kelda.kelda_session_dados WHERE sessao = public.sessao();

CREATE VIEW kelda.empresas_permitidas AS
    SELECT codigo_empresa FROM kelda.usuario_empresa WHERE UPPER(usuario) = public.usuario();

CREATE OR REPLACE FUNCTION public.permissao_empresa(empresa NUMERIC) RETURNS INTEGER LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM kelda.empresas_permitidas e WHERE e.codigo_empresa = empresa)
                THEN 1 ELSE 0 END
$$;

-- Accounting inconsistencies: recorded per session as pending by the accounting, turned into rows
-- the operator sees by grava_inconsistencia, forgotten by zera_inconsistencia.
CREATE TABLE kelda_fis.inconsistencia_pendente (
    id              BIGSERIAL PRIMARY KEY,
    sessao          VARCHAR(60) NOT NULL DEFAULT public.sessao(),
    codigo_empresa  INTEGER,
    data            TIMESTAMP(0),
    chave           VARCHAR(100),
    especie         VARCHAR(30),
    documento       VARCHAR(60),
    descricao_erro  VARCHAR(4000)
);
CREATE TABLE kelda_fis.inconsistencia_contabilizacao_sessao (
    id              BIGSERIAL PRIMARY KEY,
    sessao          VARCHAR(60) NOT NULL DEFAULT public.sessao(),
    codigo_empresa  INTEGER,
    data            TIMESTAMP(0),
    chave           VARCHAR(100),
    especie         VARCHAR(30),
    documento       VARCHAR(60),
    descricao_erro  VARCHAR(4000)
);
CREATE INDEX ix_inconsistencia_sessao ON kelda_fis.inconsistencia_contabilizacao_sessao (sessao);
CREATE VIEW kelda_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro, id
      FROM kelda_fis.inconsistencia_contabilizacao_sessao WHERE sessao = public.sessao();

CREATE OR REPLACE FUNCTION public.registra_inconsistencia(empresa NUMERIC, chave TEXT, especie TEXT,
                                                          documento TEXT, descricao TEXT)
RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO kelda_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (empresa, public.sysdate(), chave, especie, documento, descricao)
$$;

CREATE OR REPLACE FUNCTION public.grava_inconsistencia() RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO kelda_fis.inconsistencia_contabilizacao_sessao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM kelda_fis.inconsistencia_pendente WHERE sessao = public.sessao() ORDER BY id
$$;

CREATE OR REPLACE FUNCTION public.zera_inconsistencia() RETURNS VOID LANGUAGE sql AS $$
    DELETE FROM kelda_fis.inconsistencia_pendente WHERE sessao = public.sessao()
$$;

-- Readable Portuguese for the engine's raw errors ("<code>: <text>"); any other text passes through.
-- Kept word for word with readableError of lib/SqliteRoutines.cpp: one message per kind of fault,
-- whichever engine reported it. A SQLite code counts with its extended codes (SQLITE_BUSY covers
-- SQLITE_BUSY_TIMEOUT).
CREATE OR REPLACE FUNCTION public.mensagem_erro(mensagem TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    codigo TEXT := substring(mensagem from '^([0-9A-Z]{5}|SQLITE_[A-Z_]+): ');
    texto  TEXT;
BEGIN
    IF codigo IS NULL THEN
        RETURN mensagem;
    END IF;
    texto := substring(mensagem from length(codigo) + 3);
    RETURN CASE
        WHEN codigo IN ('28P01', 'P0001', 'SQLITE_CONSTRAINT_FUNCTION') THEN
            texto
        WHEN codigo IN ('23503', '23001', 'SQLITE_CONSTRAINT_FOREIGNKEY') THEN
            'Operação não permitida: o registro está relacionado a outro que não existe ou que ainda o utiliza.'
        WHEN codigo IN ('23505', 'SQLITE_CONSTRAINT_UNIQUE', 'SQLITE_CONSTRAINT_PRIMARYKEY', 'SQLITE_CONSTRAINT_ROWID') THEN
            'Operação não permitida: já existe um registro com esta identificação.'
        WHEN codigo IN ('23502', 'SQLITE_CONSTRAINT_NOTNULL') THEN
            'Operação não permitida: um campo obrigatório não foi informado.'
        WHEN codigo LIKE '23%' OR codigo ~ '^SQLITE_CONSTRAINT(_|$)' THEN
            'Operação não permitida: um valor informado está fora das regras do cadastro.'
        WHEN codigo = '42501' OR codigo ~ '^SQLITE_(AUTH|PERM)(_|$)' THEN
            'Permissão negada: o usuário não tem direito de executar esta operação.'
        WHEN codigo = '25006' OR codigo ~ '^SQLITE_READONLY(_|$)' THEN
            'O banco de dados está somente para leitura: a gravação não foi feita. Avise o suporte.'
        WHEN codigo IN ('55P03', '55006', '40P01', '40001') OR codigo ~ '^SQLITE_(BUSY|LOCKED)(_|$)' THEN
            'Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente.'
        WHEN codigo = '53100' OR codigo ~ '^SQLITE_FULL(_|$)' THEN
            'Não há espaço livre no disco do banco de dados: a gravação não foi feita. Avise o suporte.'
        WHEN codigo IN ('XX001', 'XX002') OR codigo ~ '^SQLITE_(CORRUPT|NOTADB)(_|$)' THEN
            'O banco de dados está danificado e não pôde ser lido. Avise o suporte.'
        WHEN codigo LIKE '08%' OR codigo IN ('57P01', '57P02', '57P03', '58030')
             OR codigo ~ '^SQLITE_(IOERR|CANTOPEN)(_|$)' THEN
            'Falha de comunicação com o banco de dados. Verifique a conexão e tente novamente.'
        ELSE mensagem
    END;
END $$;

-- Traceability code of a label: the SIF number and a date, in the company's format (plant setting
-- FORMATO_RASTREABILIDADE.<company>, else FORMATO_RASTREABILIDADE, else SIF-DDMMAA):
--   SIF-DDMMAA    "0123-151226"   (SIF in four digits, day, month, two-digit year)
--   SIF-AAAAJJJ   "0123-2026349"  (SIF in four digits, year, day of the year)
-- One look-up: the company's own row sorts before the plant's by its longer name.
CREATE OR REPLACE FUNCTION public.formato_rastreabilidade(empresa NUMERIC) RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT COALESCE(
        (SELECT valor FROM kelda.parametro_planta
          WHERE nome IN ('FORMATO_RASTREABILIDADE.' || CAST(CAST(empresa AS BIGINT) AS TEXT), 'FORMATO_RASTREABILIDADE')
            AND valor IS NOT NULL
          ORDER BY length(nome) DESC
          LIMIT 1),
        'SIF-DDMMAA')
$$;

-- The code in a format already read (what formato_rastreabilidade gives). A single expression without
-- a sub-query, so that the server writes it into the calling query: a search reads each company's
-- format once and formats its rows with it, with no call per row.
CREATE OR REPLACE FUNCTION public.aplica_formato_rastreabilidade(formato TEXT, sif NUMERIC, data TIMESTAMP)
RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN sif IS NULL OR data IS NULL THEN NULL
               WHEN formato = 'SIF-AAAAJJJ'
                   THEN lpad(CAST(CAST(sif AS BIGINT) AS TEXT), 4, '0') || '-' || to_char(data, 'YYYY') || to_char(data, 'DDD')
               ELSE lpad(CAST(CAST(sif AS BIGINT) AS TEXT), 4, '0') || '-' || to_char(data, 'DDMMYY')
           END
$$;

-- The SIF is kept as text in some tables and as a number in others: both are accepted.
CREATE OR REPLACE FUNCTION public.aplica_formato_rastreabilidade(formato TEXT, sif TEXT, data TIMESTAMP)
RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT public.aplica_formato_rastreabilidade(formato, CAST(NULLIF(btrim(sif), '') AS NUMERIC), data)
$$;

-- The format is read only for a row that has both a SIF and a date.
CREATE OR REPLACE FUNCTION public.formata_cod_rastreabilidade(empresa NUMERIC, sif NUMERIC, data TIMESTAMP)
RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT public.aplica_formato_rastreabilidade(public.formato_rastreabilidade(empresa), sif, data)
$$;

CREATE OR REPLACE FUNCTION public.formata_cod_rastreabilidade(empresa NUMERIC, sif TEXT, data TIMESTAMP)
RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT public.formata_cod_rastreabilidade(empresa, CAST(NULLIF(btrim(sif), '') AS NUMERIC), data)
$$;

-- A code written in either format ("0123-151226", "0123-2026349"), blanks around it allowed, written
-- again in the format given; any other text, or a date that does not exist, comes back as it was. The
-- date is checked before it is made, so that no row costs a caught error.
CREATE OR REPLACE FUNCTION public.reaplica_formato_rastreabilidade(formato TEXT, texto TEXT)
RETURNS TEXT LANGUAGE plpgsql STABLE AS $$
DECLARE
    partes TEXT[] := regexp_match(btrim(texto), '^([0-9]{1,6})-([0-9]{6,7})$');
    dia INTEGER;
    mes INTEGER;
    ano INTEGER;
    d DATE;
BEGIN
    IF partes IS NULL THEN
        RETURN texto;
    END IF;
    IF length(partes[2]) = 6 THEN
        dia := CAST(substr(partes[2], 1, 2) AS INTEGER);
        mes := CAST(substr(partes[2], 3, 2) AS INTEGER);
        ano := CAST(substr(partes[2], 5, 2) AS INTEGER);
        ano := ano + CASE WHEN ano < 70 THEN 2000 ELSE 1900 END;
        IF mes < 1 OR mes > 12 OR dia < 1
           OR dia > extract(day FROM make_date(ano, mes, 1) + interval '1 month' - interval '1 day') THEN
            RETURN texto;
        END IF;
        d := make_date(ano, mes, dia);
    ELSE
        ano := CAST(substr(partes[2], 1, 4) AS INTEGER);
        IF ano < 1 THEN
            RETURN texto;
        END IF;
        d := make_date(ano, 1, 1) + CAST(substr(partes[2], 5, 3) AS INTEGER) - 1;
        IF extract(year FROM d) <> ano THEN
            RETURN texto;
        END IF;
    END IF;
    RETURN public.aplica_formato_rastreabilidade(formato, CAST(partes[1] AS NUMERIC), CAST(d AS TIMESTAMP));
END $$;

CREATE OR REPLACE FUNCTION public.reformata_cod_rastreabilidade(empresa NUMERIC, texto TEXT)
RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT public.reaplica_formato_rastreabilidade(public.formato_rastreabilidade(empresa), texto)
$$;

-- Origin text of a slaughter lot, shown as the origin of own-slaughter meat in a label's
-- traceability: the rural property of the lot's cattle purchase order with its town and state,
-- "FAZENDA BOA VISTA - CAMPO GRANDE/MS" (a missing town or state is left out with its separator).
-- A lot whose order names no property reads as its purchase order ("ORDEM DE COMPRA 12"), or as the
-- lot itself when it has no order; null for an unknown lot.
CREATE OR REPLACE FUNCTION public.propriedade_rural_lote_cidade(lote NUMERIC) RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN pr.id_propriedade_rural IS NOT NULL THEN
                   COALESCE(pr.nome, '') || COALESCE(' - ' || pr.cidade, '') || COALESCE('/' || pr.uf, '')
               ELSE COALESCE('ORDEM DE COMPRA ' || CAST(la.id_ordem_compra_gado AS TEXT),
                             'LOTE ' || CAST(la.id_lote_abate AS TEXT))
           END
      FROM kelda_pec.lote_abate la
      LEFT JOIN kelda_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado
      LEFT JOIN kelda_pec.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
     WHERE la.id_lote_abate = lote
$$;

-- Rows that never outlive their session ---------------------------------------------------------------
-- Key lists, hand-over rows and inconsistencies belong to one session and mean nothing once it has
-- ended; hand-over rows may even name how to connect. A session's id begins with its backend's pid
-- (see sessao()): rows whose pid the server no longer runs are an ended session's and go, whoever
-- asks. Runs as the plant's owner so that any session may clear what ended sessions left, and only
-- that. Returns the number of rows deleted.
CREATE INDEX ix_inconsistencia_pendente ON kelda_fis.inconsistencia_pendente (sessao);

CREATE OR REPLACE FUNCTION public.limpa_sessoes_encerradas() RETURNS INTEGER
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    tabela TEXT;
    encerradas TEXT[];
    apagadas INTEGER;
    total INTEGER := 0;
BEGIN
    FOREACH tabela IN ARRAY ARRAY['kelda.clausula_in_sessao', 'kelda.kelda_session_dados',
                                  'kelda_fis.inconsistencia_pendente',
                                  'kelda_fis.inconsistencia_contabilizacao_sessao'] LOOP
        -- The distinct sessions of a table through its index, one step per session: a live session's
        -- key list of many thousand rows is skipped, not read.
        EXECUTE format(
            'WITH RECURSIVE s(sessao) AS ('
            '    (SELECT t.sessao FROM %1$s t ORDER BY t.sessao LIMIT 1)'
            '    UNION ALL'
            '    SELECT (SELECT t.sessao FROM %1$s t WHERE t.sessao > s.sessao ORDER BY t.sessao LIMIT 1)'
            '      FROM s WHERE s.sessao IS NOT NULL)'
            ' SELECT array_agg(s.sessao) FROM s'
            '  WHERE s.sessao ~ ''^[0-9]{1,9}-'''
            '    AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a'
            '                     WHERE a.pid = CAST(split_part(s.sessao, ''-'', 1) AS INTEGER))',
            tabela) INTO encerradas;
        IF encerradas IS NOT NULL THEN
            EXECUTE format('DELETE FROM %s WHERE sessao = ANY($1)', tabela) USING encerradas;
            GET DIAGNOSTICS apagadas = ROW_COUNT;
            total := total + apagadas;
        END IF;
    END LOOP;
    RETURN total;
END $$;

-- Whether a hand-over row carries a password: a key that names one, or a connection string with a
-- password in it (key=value or URI). Kept in step with the SQLite plant's routine of the same name.
CREATE OR REPLACE FUNCTION public.contem_senha(nome TEXT, valor TEXT) RETURNS INTEGER
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, public AS $$
    SELECT CASE
               WHEN upper(COALESCE(nome, '')) ~ '(PASSWORD|PASSWD|SENHA)' THEN 1
               WHEN COALESCE(valor, '') ~* '(^|[[:space:]])password[[:space:]]*=' THEN 1
               WHEN COALESCE(valor, '') ~* '^postgres(ql)?://[^/?#@]*:[^/?#@]*@' THEN 1
               WHEN COALESCE(valor, '') ~* '^postgres(ql)?://.*[?&]password=' THEN 1
               ELSE 0
           END
$$;

-- A password is never kept in a hand-over row: a row that would carry one is not stored, and one
-- changed to carry one is deleted. The module reads secrets from the installation settings.
CREATE OR REPLACE FUNCTION kelda.ti_kelda_session_dados() RETURNS TRIGGER
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF public.contem_senha(NEW.name, NEW.c_value) = 1 THEN
        RETURN NULL;
    END IF;
    RETURN NEW;
END $$;

CREATE OR REPLACE FUNCTION kelda.tu_kelda_session_dados() RETURNS TRIGGER
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF public.contem_senha(NEW.name, NEW.c_value) = 1 THEN
        DELETE FROM kelda.kelda_session_dados WHERE id = NEW.id;
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER ti_kelda_session_dados BEFORE INSERT ON kelda.kelda_session_dados
    FOR EACH ROW EXECUTE FUNCTION kelda.ti_kelda_session_dados();
CREATE TRIGGER tu_kelda_session_dados AFTER UPDATE ON kelda.kelda_session_dados
    FOR EACH ROW EXECUTE FUNCTION kelda.tu_kelda_session_dados();
