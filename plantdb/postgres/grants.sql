-- The role the module enables on its sessions, with the rights its statements need. Roles belong to
-- the whole server, so it is created only when missing.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_user') THEN
        -- Two plants created at the same moment on one server may both find it missing.
        BEGIN
            CREATE ROLE kelda_user NOLOGIN;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
    END IF;
END $$;

DO $$
DECLARE
    s TEXT;
BEGIN
    FOREACH s IN ARRAY ARRAY['kelda', 'kelda_pcp', 'kelda_ven', 'kelda_mat', 'kelda_fis', 'kelda_fin',
                             'kelda_pec', 'kelda_nfe', 'public'] LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO kelda_user', s);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO kelda_user', s);
        EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO kelda_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO kelda_user', s);
    END LOOP;
    -- The login that creates the plant may take the role.
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user AND rolsuper) THEN
        EXECUTE format('GRANT kelda_user TO %I', session_user);
    END IF;
END $$;
-- The digest table is read by habilita_papel on behalf of any login, never changed by the module.
REVOKE INSERT, UPDATE, DELETE ON kelda.papel FROM kelda_user;

-- Every session clears what ended sessions left, when it starts.
GRANT EXECUTE ON FUNCTION public.limpa_sessoes_encerradas() TO kelda_user;
GRANT EXECUTE ON FUNCTION public.contem_senha(TEXT, TEXT) TO kelda_user;
