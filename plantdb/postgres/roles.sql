-- The plant's roles, run first when a plant is made, as the login that makes it, inside the creation's
-- transaction:
--   kelda_dono  owns every object of the plant; nobody logs in as it. The login that makes the plant
--               becomes a member and works as it (SET ROLE below) until the plant is made, so that every
--               object made afterwards belongs to the role and not to a person's login.
--   kelda_user  the operators' role: only the rights the module uses (grants.sql).
-- Roles belong to the whole server: they are made only when missing, and one server may hold several
-- plants owned by the same kelda_dono. When the login lacks a right it needs, nothing is made and the
-- message lists, in one go, the commands the database administrator runs for it.
DO $$
DECLARE
    eu       TEXT := CAST(session_user AS TEXT);
    banco    TEXT := current_database();
    super    BOOLEAN;
    cria     BOOLEAN;
    papel    TEXT;
    faltam   TEXT[] := '{}';
    dono     BOOLEAN;
BEGIN
    SELECT rolsuper, rolcreaterole INTO super, cria FROM pg_roles WHERE rolname = session_user;

    FOREACH papel IN ARRAY ARRAY['kelda_dono', 'kelda_user'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = papel) THEN
            IF super OR cria THEN
                -- Two plants made at the same moment on one server may both find it missing.
                BEGIN
                    EXECUTE format('CREATE ROLE %I NOLOGIN', papel);
                EXCEPTION WHEN duplicate_object OR unique_violation THEN
                    NULL;
                END;
            ELSE
                faltam := faltam || format('CREATE ROLE %I NOLOGIN;', papel);
            END IF;
        END IF;
    END LOOP;

    IF NOT super THEN
        -- The maker works as the owner role while the plant is made.
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_dono')
           OR NOT pg_has_role(session_user, 'kelda_dono', 'MEMBER') THEN
            IF cria OR (EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_dono')
                        AND pg_has_role(session_user, 'kelda_dono', 'MEMBER WITH ADMIN OPTION')) THEN
                EXECUTE format('GRANT kelda_dono TO %I', eu);
            ELSE
                faltam := faltam || format('GRANT kelda_dono TO %I;', eu);
            END IF;
        END IF;
    END IF;

    -- The owner role makes the plant's schemas in this database and its routines in schema public. A
    -- role still to be made cannot be given anything yet: its commands are listed.
    dono := EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_dono');
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_dono')
       OR NOT has_database_privilege('kelda_dono', banco, 'CREATE') THEN
        IF has_database_privilege(session_user, banco, 'CREATE WITH GRANT OPTION') AND dono THEN
            EXECUTE format('GRANT CREATE ON DATABASE %I TO kelda_dono', banco);
        ELSE
            faltam := faltam || format('GRANT CREATE ON DATABASE %I TO kelda_dono;', banco);
        END IF;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelda_dono')
       OR NOT has_schema_privilege('kelda_dono', 'public', 'CREATE') THEN
        IF has_schema_privilege(session_user, 'public', 'CREATE WITH GRANT OPTION') AND dono THEN
            GRANT CREATE ON SCHEMA public TO kelda_dono;
        ELSE
            faltam := faltam || CAST('GRANT CREATE ON SCHEMA public TO kelda_dono;' AS TEXT);
        END IF;
    END IF;

    IF cardinality(faltam) > 0 THEN
        RAISE EXCEPTION 'O usuário % do banco de dados não tem os direitos para criar a planta no banco %. Peça ao administrador do banco de dados (conectado ao banco %): %',
            upper(eu), banco, banco, array_to_string(faltam, ' ')
            USING ERRCODE = '42501';
    END IF;

    -- The maker may also run the module on the plant it made, when the server lets it join the
    -- operators' role; a maker who may not is told so by the module, with the command.
    IF NOT super AND NOT pg_has_role(session_user, 'kelda_user', 'MEMBER') THEN
        BEGIN
            EXECUTE format('GRANT kelda_user TO %I', eu);
        EXCEPTION WHEN insufficient_privilege THEN
            NULL;
        END;
    END IF;
END $$;

-- Everything made from here on, until the plant is made, belongs to the owner role. The role is the
-- transaction's own: a failed creation leaves the session as it was.
SET LOCAL ROLE kelda_dono;
