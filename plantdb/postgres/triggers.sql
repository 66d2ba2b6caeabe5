-- What column rights alone cannot hold for the operators' role: the block records and their history carry
-- the server's user and time, a record's document never changes, a released record changes only together
-- with the release of its labels, and a label's blocked flag changes only together with a history row of
-- the same transaction. Logins of the owner role (and superusers) are not held: they may rewrite the
-- plant anyway, and the demo-data generator and the plant's maintenance write as them.
-- The guards run once per statement where a write touches many rows (history, labels) and once per row
-- only on the block records, of which a write touches one or a few.

-- True for a session whose login may act as the plant's owner. The login, not the current role: an owner
-- login that took the operators' role can take its own rights back at any moment.
CREATE OR REPLACE FUNCTION public.sessao_do_dono() RETURNS BOOLEAN LANGUAGE sql STABLE
SET search_path = pg_catalog, public, pg_temp AS $$
    SELECT pg_has_role(session_user, 'kelda_dono', 'MEMBER')
$$;

-- The id of the running transaction as the rows it writes carry it in xmin.
CREATE OR REPLACE FUNCTION public.transacao_atual() RETURNS xid LANGUAGE sql STABLE
SET search_path = pg_catalog, public, pg_temp AS $$
    SELECT CAST(CAST(txid_current() % 4294967296 AS TEXT) AS xid)
$$;

-- History rows: written by the statement with the server's user and time (sysdate() is one value for
-- the whole statement), and only as block (1) or unblock (0).
CREATE OR REPLACE FUNCTION public.confere_historico_bloqueio() RETURNS TRIGGER LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    u TEXT;
    d TIMESTAMP(0);
BEGIN
    IF public.sessao_do_dono() THEN
        RETURN NULL;
    END IF;
    u := public.usuario();
    d := public.sysdate();
    IF EXISTS (SELECT 1 FROM novas n
                WHERE n.usuario IS DISTINCT FROM u OR n.data_operacao IS DISTINCT FROM d
                   OR n.bloqueado NOT IN (0, 1)) THEN
        RAISE EXCEPTION 'O histórico de bloqueio só aceita o usuário da sessão e a hora do servidor.'
            USING ERRCODE = '42501';
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tg_hist_bloqueio_lote_entrada AFTER INSERT ON kelda_pcp.hist_bloqueio_lote_entrada
    REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION public.confere_historico_bloqueio();

-- A new block record is open and carries who blocked it and when, as the server knows them.
CREATE OR REPLACE FUNCTION public.registra_bloqueio() RETURNS TRIGGER LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
    IF public.sessao_do_dono() THEN
        RETURN NEW;
    END IF;
    NEW.usuario_bloqueio := public.usuario();
    NEW.data_bloqueio := public.sysdate();
    NEW.parecer_desbloqueio := NULL;
    NEW.usuario_desbloqueio := NULL;
    NEW.data_desbloqueio := NULL;
    RETURN NEW;
END $$;
CREATE TRIGGER tg_bloqueio_lote_entrada_insere BEFORE INSERT ON kelda_pcp.bloqueio_lote_entrada
    FOR EACH ROW EXECUTE FUNCTION public.registra_bloqueio();

-- An operator's change of a block record is its release: who released it and when come from the server,
-- the document stays, and a record released before changes only in the transaction that releases some
-- of its labels (a return record released a step at a time).
CREATE OR REPLACE FUNCTION public.registra_liberacao() RETURNS TRIGGER LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
    IF public.sessao_do_dono() THEN
        RETURN NEW;
    END IF;
    IF NEW.numero_documento IS DISTINCT FROM OLD.numero_documento THEN
        RAISE EXCEPTION 'O número do documento de um bloqueio não pode ser alterado.' USING ERRCODE = '42501';
    END IF;
    IF OLD.data_desbloqueio IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM kelda_pcp.hist_bloqueio_lote_entrada h
                        WHERE h.id_bloqueio_lote_entrada = OLD.id_bloqueio_lote_entrada
                          AND h.bloqueado = 0 AND h.xmin = public.transacao_atual()) THEN
        RAISE EXCEPTION 'O bloqueio % já foi liberado e não pode ser alterado.', OLD.id_bloqueio_lote_entrada
            USING ERRCODE = '42501';
    END IF;
    NEW.usuario_desbloqueio := public.usuario();
    NEW.data_desbloqueio := public.sysdate();
    RETURN NEW;
END $$;
CREATE TRIGGER tg_bloqueio_lote_entrada_altera BEFORE UPDATE ON kelda_pcp.bloqueio_lote_entrada
    FOR EACH ROW EXECUTE FUNCTION public.registra_liberacao();

-- A label's flag follows its history: each label an operator's statement wrote has a history row of this
-- transaction with the new value. One set-based test per statement, however many labels it wrote.
CREATE OR REPLACE FUNCTION public.confere_marca_bloqueio() RETURNS TRIGGER LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    x xid;
BEGIN
    IF public.sessao_do_dono() THEN
        RETURN NULL;
    END IF;
    x := public.transacao_atual();
    -- The role may write the flag alone, so every row the statement wrote is a flag write (the module's
    -- statements write only labels whose flag they change).
    -- A scalar sub-select per label, not NOT EXISTS: the engine then looks each label's history up through
    -- IX_HIST_BLOQ_LE_LOTE. As an anti-join it may scan the history once per label when its statistics
    -- are older than the rows this transaction wrote (minutes on ten thousand labels).
    IF EXISTS (SELECT 1 FROM novas n
                WHERE (SELECT 1 FROM kelda_pcp.hist_bloqueio_lote_entrada h
                        WHERE h.id_lote_entrada = n.id_lote_entrada
                          AND h.bloqueado = COALESCE(n.bloqueado, 0) AND h.xmin = x
                        LIMIT 1) IS NULL) THEN
        RAISE EXCEPTION 'A marca de bloqueio de uma etiqueta só muda com o registro no histórico de bloqueio.'
            USING ERRCODE = '42501';
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tg_lote_entrada_bloqueado AFTER UPDATE ON kelda_pcp.lote_entrada
    REFERENCING NEW TABLE AS novas
    FOR EACH STATEMENT EXECUTE FUNCTION public.confere_marca_bloqueio();
