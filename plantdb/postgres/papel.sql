-- The role password of KELDA_USER. Runs after grants.sql, so that the role exists and no blanket
-- grant reaches these objects afterwards.
--
-- The password never travels to the server: the client reads the plant's salt, asks for a one-time
-- challenge and answers sha256(challenge || sha256(salt || password)), all in hexadecimal. The
-- stored digest answers every challenge, so it is as good as the password: nobody but the routines
-- below reads it (row level security with no policy, no rights for anyone), and the login that
-- creates the plant writes it with statement logging off.

CREATE TABLE kelda.papel (
    nome   VARCHAR(30) PRIMARY KEY,
    sal    VARCHAR(64) NOT NULL,
    resumo VARCHAR(64) NOT NULL
);

-- One pending challenge per session, spent by the answer that matches it.
CREATE TABLE kelda.papel_sessao (
    sessao  VARCHAR(60) PRIMARY KEY,
    desafio VARCHAR(64) NOT NULL,
    criado  TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp()
);

ALTER TABLE kelda.papel ENABLE ROW LEVEL SECURITY;
ALTER TABLE kelda.papel_sessao ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON kelda.papel, kelda.papel_sessao FROM PUBLIC;
REVOKE ALL ON kelda.papel, kelda.papel_sessao FROM kelda_user;

-- The plant's salt: not a secret, every client needs it to answer a challenge.
CREATE OR REPLACE FUNCTION public.sal_papel() RETURNS TEXT
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT sal FROM kelda.papel WHERE nome = 'KELDA_USER'
$$;

-- A new challenge for the session (replacing the one it had), good for two minutes. Challenges
-- left behind by other sessions are forgotten once they are out of date.
CREATE OR REPLACE FUNCTION public.desafio_papel() RETURNS TEXT
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    d TEXT := encode(sha256(convert_to(CAST(gen_random_uuid() AS TEXT) || CAST(gen_random_uuid() AS TEXT),
                                       'UTF8')), 'hex');
BEGIN
    DELETE FROM kelda.papel_sessao
     WHERE sessao = public.sessao() OR criado < clock_timestamp() - INTERVAL '2 minutes';
    INSERT INTO kelda.papel_sessao (sessao, desafio) VALUES (public.sessao(), d);
    RETURN d;
END $$;

-- Checks the session's answer to its pending challenge and spends the challenge when it matches.
CREATE OR REPLACE FUNCTION public.confere_papel(resposta TEXT) RETURNS VOID
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    p kelda.papel%ROWTYPE;
    s kelda.papel_sessao%ROWTYPE;
BEGIN
    SELECT * INTO s FROM kelda.papel_sessao WHERE sessao = public.sessao() FOR UPDATE;
    IF NOT FOUND OR s.criado < clock_timestamp() - INTERVAL '2 minutes' THEN
        RAISE EXCEPTION 'Desafio do papel KELDA_USER vencido ou já usado: peça outro.' USING ERRCODE = '28000';
    END IF;
    SELECT * INTO p FROM kelda.papel WHERE nome = 'KELDA_USER';
    IF NOT FOUND OR resposta IS NULL
       OR encode(sha256(convert_to(s.desafio || p.resumo, 'UTF8')), 'hex') <> lower(resposta) THEN
        RAISE EXCEPTION 'Senha do papel KELDA_USER inválida.' USING ERRCODE = '28P01';
    END IF;
    DELETE FROM kelda.papel_sessao WHERE sessao = s.sessao;
END $$;

-- Enables the role KELDA_USER on the session when the answer matches. The server refuses SET ROLE
-- inside a security-definer routine, so this one runs with the caller's rights and leaves the secret
-- part to confere_papel. It admits only a login that is a member of KELDA_USER.
CREATE OR REPLACE FUNCTION public.habilita_papel(resposta TEXT) RETURNS VOID
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM public.confere_papel(resposta);
    PERFORM set_config('kelda.papel', 'KELDA_USER', false);
    PERFORM set_config('role', 'kelda_user', false);
END $$;

CREATE OR REPLACE FUNCTION public.papel_atual() RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('kelda.papel', true), '')
$$;

-- A login asks for the role before it has the role's rights: the routines are everybody's (named here
-- in case default privileges of the plant take EXECUTE from PUBLIC), the tables nobody's.
GRANT EXECUTE ON FUNCTION public.sal_papel(), public.desafio_papel(), public.confere_papel(TEXT),
    public.habilita_papel(TEXT), public.papel_atual() TO PUBLIC;
