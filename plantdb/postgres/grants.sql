-- The operators' role, kelda_user, gets exactly what the module's statements use, object by object;
-- everything else is left to the owner role, kelda_dono, which owns every object (roles.sql). Run as the
-- owner role, after the plant's objects and their guards (triggers.sql) are made.
--
-- What an operator may not do, and what holds it:
--   read the role password's digest, the other users' company permissions, other sessions' key lists,
--   hand-over rows and inconsistencies    no right on those tables; views over them show the session's own
--   change the plant settings (clock offset), the permissions, the role table    no write right
--   change or delete history, truncate anything    no right
--   change a label other than its blocked flag, or a block record other than its release    column rights
--   forge who or when, move a document, reopen a released record, flip a flag without history
--                                                    the guards of triggers.sql

GRANT USAGE ON SCHEMA kelda, kelda_pcp, kelda_ven, kelda_mat, kelda_fis, kelda_fin, kelda_pec, kelda_nfe
    TO kelda_user;

-- The one-row table every routine call reads from: also readable by a login outside the role, so that
-- the module can tell it which role it lacks (confere_papel_operador).
GRANT SELECT ON public.dual TO PUBLIC;

-- Read only: the tables and views the searches, lookups, the label inquiry and the routines read.
GRANT SELECT ON kelda.parametro_planta, kelda.empresas_permitidas TO kelda_user;
GRANT SELECT ON kelda_fis.empresa, kelda_fis.pais TO kelda_user;
GRANT SELECT ON kelda_fin.cliente TO kelda_user;
GRANT SELECT ON kelda_mat.almoxarifado, kelda_mat.camara, kelda_mat.categoria_nota_entrada,
    kelda_mat.endereco_almoxarifado, kelda_mat.fornecedor, kelda_mat.material, kelda_mat.nota_entrada,
    kelda_mat.nota_saida, kelda_mat.v_almoxarifado TO kelda_user;
GRANT SELECT ON kelda_nfe.nota_fiscal TO kelda_user;
GRANT SELECT ON kelda_pec.carcaca_pesagem, kelda_pec.destino_abate, kelda_pec.lote_abate,
    kelda_pec.motivo_desclassificacao, kelda_pec.ordem_compra_gado, kelda_pec.pesagem_desossa,
    kelda_pec.propriedade_rural, kelda_pec.registro_abate TO kelda_user;
GRANT SELECT ON kelda_ven.boletim_ocorrencia_dev, kelda_ven.boletim_ocorrencia_dev_item,
    kelda_ven.categoria_pedido, kelda_ven.entidade, kelda_ven.item_lote_devolucao, kelda_ven.item_pedido,
    kelda_ven.item_pedido_lote, kelda_ven.item_recepcao_produto, kelda_ven.lote_devolucao,
    kelda_ven.ordem_venda, kelda_ven.parametros, kelda_ven.pedido, kelda_ven.produto,
    kelda_ven.recepcao_produto, kelda_ven.requisicao_produto, kelda_ven.requisicao_produto_item TO kelda_user;
GRANT SELECT ON kelda_pcp.enderecamento_caixa, kelda_pcp.familia, kelda_pcp.historico_anomalia_quartos,
    kelda_pcp.inventario, kelda_pcp.inventario_canceladas, kelda_pcp.inventario_produto,
    kelda_pcp.item_parametro_codigo_barras, kelda_pcp.item_tabela_pcp, kelda_pcp.linha_producao,
    kelda_pcp.lote_entrada_estorno, kelda_pcp.motivo_bloqueio, kelda_pcp.motivo_estorno_producao,
    kelda_pcp.ordem_producao, kelda_pcp.pallet, kelda_pcp.parametro_codigo_barras, kelda_pcp.parametro_lote,
    kelda_pcp.parametro_numero_etiqueta, kelda_pcp.quarteio, kelda_pcp.recepcao_item_rastreado,
    kelda_pcp.setor_industria, kelda_pcp.tabela_pcp, kelda_pcp.transformacao_produto,
    kelda_pcp.transformacao_produto_item, kelda_pcp.v_hist_bloqueio_lote_entrada TO kelda_user;

-- Labels: read, and the blocked flag written by a block or a release.
GRANT SELECT, UPDATE (bloqueado) ON kelda_pcp.lote_entrada TO kelda_user;

-- Block records: a new one is written by a block (the id from its sequence); a release writes its sector,
-- motive, opinion, user and time (the statement names the document, which must stay as it is).
GRANT SELECT,
      INSERT (codigo_empresa, id_setor_industria, id_motivo_bloqueio, numero_documento, observacao,
              usuario_bloqueio, data_bloqueio),
      UPDATE (id_setor_industria, id_motivo_bloqueio, numero_documento, parecer_desbloqueio,
              usuario_desbloqueio, data_desbloqueio)
    ON kelda_pcp.bloqueio_lote_entrada TO kelda_user;
GRANT USAGE ON SEQUENCE kelda_pcp.sq_bloqueio_lote_entrada TO kelda_user;

-- History: appended to, never changed (the id from its sequence).
GRANT SELECT,
      INSERT (id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado, data_operacao, usuario,
              id_bloqueio_lote_entrada, numero_documento, observacao_parecer)
    ON kelda_pcp.hist_bloqueio_lote_entrada TO kelda_user;
GRANT USAGE ON SEQUENCE kelda_pcp.sq_hist_bloqueio_lote_entrada TO kelda_user;

-- Per-session rows, only through the views that show the session's own. A security barrier keeps a
-- condition of the operator's (a function that reports what it sees) from running before the view's own
-- filter. The rows' ids come from the tables' sequences, whose defaults run with the operator's rights.
ALTER VIEW kelda.clausula_in SET (security_barrier = true);
ALTER VIEW kelda.kelda_session SET (security_barrier = true);
ALTER VIEW kelda_fis.inconsistencia_contabilizacao SET (security_barrier = true);
ALTER VIEW kelda.empresas_permitidas SET (security_barrier = true);
GRANT SELECT, INSERT, DELETE ON kelda.clausula_in TO kelda_user;
GRANT USAGE ON SEQUENCE kelda.clausula_in_sessao_id_seq TO kelda_user;
GRANT SELECT, INSERT, DELETE ON kelda.kelda_session TO kelda_user;
GRANT USAGE ON SEQUENCE kelda.kelda_session_dados_id_seq TO kelda_user;
GRANT SELECT, DELETE ON kelda_fis.inconsistencia_contabilizacao TO kelda_user;

-- The accounting's pending inconsistencies are written and turned into the session's rows by routines
-- that work with the owner's rights on the session's own rows only. A fixed search path: a definer
-- routine never resolves a name through a schema or a temporary object of the caller's.
ALTER FUNCTION public.registra_inconsistencia(NUMERIC, TEXT, TEXT, TEXT, TEXT)
    SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp;
ALTER FUNCTION public.grava_inconsistencia() SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp;
ALTER FUNCTION public.zera_inconsistencia() SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp;
REVOKE ALL ON FUNCTION public.registra_inconsistencia(NUMERIC, TEXT, TEXT, TEXT, TEXT),
    public.grava_inconsistencia(), public.zera_inconsistencia() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.registra_inconsistencia(NUMERIC, TEXT, TEXT, TEXT, TEXT),
    public.grava_inconsistencia(), public.zera_inconsistencia() TO kelda_user;

-- Tells a login outside the operators' role what it lacks, before anything else is refused to it.
CREATE OR REPLACE FUNCTION public.confere_papel_operador() RETURNS INTEGER LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
    IF NOT pg_has_role(session_user, 'kelda_user', 'MEMBER') THEN
        RAISE EXCEPTION 'O usuário % do banco de dados não tem o papel KELDA_USER, que dá os direitos do Controle de Qualidade. Peça ao administrador do banco de dados: GRANT kelda_user TO %;',
            public.usuario(), quote_ident(CAST(session_user AS TEXT))
            USING ERRCODE = '42501';
    END IF;
    RETURN 1;
END $$;
GRANT EXECUTE ON FUNCTION public.confere_papel_operador() TO PUBLIC;

-- Every session clears what ended sessions left, when it starts.
GRANT EXECUTE ON FUNCTION public.limpa_sessoes_encerradas() TO kelda_user;
GRANT EXECUTE ON FUNCTION public.contem_senha(TEXT, TEXT) TO kelda_user;
