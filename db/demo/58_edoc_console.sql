-- The console's document manager of the companies the demo user works for is the project's
-- stand-in (xelpa_edoc_standin), which ./run starts on 127.0.0.1:8099 beside the database. It signs
-- nothing and reaches no tax authority; it takes any identification, so the password is made at
-- random when the demo is built and kept nowhere else.
UPDATE xelpa_nfe.parametros
   SET edoc_host = '127.0.0.1', edoc_porta = '8099', edoc_grupo = 'FRIGODEMO', edoc_usuario = 'xelpa',
       edoc_senha = md5(random()::text || clock_timestamp()::text), edoc_https = 0
 WHERE codigo_empresa <= 3;
