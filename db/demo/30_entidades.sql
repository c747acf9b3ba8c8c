-- Demo parties: suppliers, carriers, rural producers, clients, and the entities of the demo user
-- and of the administrator. CNPJ/CPF carry valid check digits; entities keep them formatted,
-- suppliers and clients as digits (the register's searches compare digits).
INSERT INTO xelpa_ven.entidade
  (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, tipo_entidade, ativa, endereco, numero, bairro, cep,
   cidade, uf, fone, e_mail)
VALUES
  (101, 101, 'Agropecuária Boa Vista Ltda', 'Boa Vista', '44.555.666/0001-81', 'J', 1, 'Estrada Boa Vista', 's/n', 'Zona Rural', '85960-000', 'Marechal Cândido Rondon', 'PR', '(45) 3254-1000', 'contato@boavista.example'),
  (102, 102, 'Embalagens Paraná S.A.', 'Embalapar', '77.888.999/0001-81', 'J', 1, 'Rua das Indústrias', '250', 'Cidade Industrial', '81460-000', 'Curitiba', 'PR', '(41) 3300-4000', 'vendas@embalapar.example'),
  (103, 103, 'Transportadora Rota Sul Ltda', 'Rota Sul', '12.345.001/0001-57', 'J', 1, 'Avenida Brasil', '3200', 'Centro', '85801-000', 'Cascavel', 'PR', '(45) 3225-5000', 'operacao@rotasul.example'),
  (104, 104, 'João Carlos Pereira', 'Sítio Pereira', '123.456.789-09', 'F', 1, 'Linha São Pedro', 's/n', 'Zona Rural', '85900-970', 'Toledo', 'PR', '(45) 99900-1000', 'joao.pereira@example.com'),
  (105, 105, 'Insumos Antigos Ltda', 'Insumos Antigos', '98.765.002/0001-76', 'J', 0, 'Rua Velha', '10', 'Centro', '85900-000', 'Toledo', 'PR', '(45) 3252-0000', NULL),
  (106, 106, 'Salinas Potiguar Comércio de Sal Ltda', 'Salinas Potiguar', '08.123.456/0001-50', 'J', 1, 'Rodovia BR-304', 'km 35', 'Distrito Industrial', '59600-000', 'Mossoró', 'RN', '(84) 3315-2200', 'vendas@salinaspotiguar.example'),
  (107, 107, 'Papelão Ondulado Serra Gaúcha Ltda', 'Ondulados Serra', '09.234.567/0001-05', 'J', 1, 'Rua Pedro Tomasi', '1820', 'Desvio Rizzo', '95110-000', 'Caxias do Sul', 'RS', '(54) 3220-7700', 'comercial@ondulados.example'),
  (108, 108, 'Química Higienizadora Campinas Ltda', 'Química Campinas', '10.345.678/0001-60', 'J', 1, 'Avenida John Boyd Dunlop', '4100', 'Jardim Ipaussurama', '13060-000', 'Campinas', 'SP', '(19) 3272-9000', 'pedidos@quimicacampinas.example'),
  (109, 109, 'Distribuidora de EPI Oeste Paranaense Ltda', 'EPI Oeste', '11.456.789/0001-06', 'J', 1, 'Rua Paraná', '2145', 'Centro', '85812-000', 'Cascavel', 'PR', '(45) 3037-4500', 'vendas@epioeste.example'),
  (110, 110, 'Auto Posto Trevo de Toledo Ltda', 'Posto Trevo', '12.567.890/0001-05', 'J', 1, 'Rodovia PR-317', 'km 3', 'Jardim Europa', '85905-000', 'Toledo', 'PR', '(45) 3277-1100', 'posto@trevotoledo.example'),
  (111, 111, 'Frigotrans Logística Frigorificada Ltda', 'Frigotrans', '13.678.901/0001-89', 'J', 1, 'Rua Barão do Rio Branco', '900', 'Efapi', '89809-000', 'Chapecó', 'SC', '(49) 3319-6000', 'cte@frigotrans.example'),
  (112, 112, 'Expresso Pantanal Transportes Ltda', 'Expresso Pantanal', '14.789.012/0001-51', 'J', 1, 'Avenida Costa e Silva', '5300', 'Universitário', '79070-000', 'Campo Grande', 'MS', '(67) 3345-8800', 'fretes@expressopantanal.example'),
  (113, 113, 'Refrigeração Polar Manutenção Industrial Ltda', 'Refrigeração Polar', '15.890.123/0001-12', 'J', 1, 'Avenida Colombo', '7400', 'Zona 7', '87020-000', 'Maringá', 'PR', '(44) 3226-3300', 'servicos@refripolar.example'),
  (114, 114, 'Higiliza Serviços de Limpeza Industrial Ltda', 'Higiliza', '16.901.234/0001-40', 'J', 1, 'Rua Recife', '1560', 'Centro', '85810-030', 'Cascavel', 'PR', '(45) 3038-2020', 'contato@higiliza.example'),
  (115, 115, 'Máquinas Frigoríficas do Sul Ltda', 'MaqFrig Sul', '17.012.345/0001-68', 'J', 1, 'Avenida Presidente Vargas', '3950', 'São Cristóvão', '99070-000', 'Passo Fundo', 'RS', '(54) 3311-4400', 'vendas@maqfrigsul.example'),
  (116, 116, 'Empilhadeiras Paulista Comércio Ltda', 'Empilhadeiras Paulista', '18.123.456/0001-04', 'J', 1, 'Avenida Marginal do Tietê', '1200', 'Vila Guilherme', '02065-000', 'São Paulo', 'SP', '(11) 2631-5500', 'vendas@empilhadeiraspaulista.example'),
  (117, 117, 'Maria Aparecida dos Santos', 'Sítio Santa Maria', '234.567.890-92', 'F', 1, 'Estrada Linha Guarani', 's/n', 'Zona Rural', '85935-000', 'Assis Chateaubriand', 'PR', '(44) 99810-2233', 'maria.santos@example.com'),
  (118, 118, 'Antônio Ferreira Lima', 'Fazenda Três Marias', '345.678.901-75', 'F', 1, 'Rodovia MS-156', 'km 22', 'Zona Rural', '79800-000', 'Dourados', 'MS', '(67) 99650-4411', 'antonio.lima@example.com'),
  (119, 119, 'José Roberto de Oliveira', 'Fazenda Boa Esperança', '456.789.012-49', 'F', 1, 'Estrada do Porto Caiuá', 's/n', 'Zona Rural', '79950-000', 'Naviraí', 'MS', '(67) 99911-7788', 'jose.oliveira@example.com'),
  (120, 120, 'Pecuária Santa Fé Ltda', 'Santa Fé', '19.234.567/0001-50', 'J', 1, 'Rodovia BR-163', 'km 410', 'Zona Rural', '79100-000', 'Campo Grande', 'MS', '(67) 3026-9000', 'gado@santafe.example'),
  (121, 121, 'Condimentos e Aditivos Goiás Ltda', 'Condimentos Goiás', '20.345.678/0001-13', 'J', 1, 'Avenida Anhanguera', '11200', 'Setor Campinas', '74530-000', 'Goiânia', 'GO', '(62) 3277-6600', 'vendas@condimentosgoias.example'),
  (122, 122, 'Lenha e Biomassa Oeste Ltda', 'Biomassa Oeste', '21.456.789/0001-60', 'J', 1, 'Estrada Municipal Toledo-Ouro Preto', 'km 8', 'Zona Rural', '85900-990', 'Toledo', 'PR', '(45) 3378-1200', 'lenha@biomassaoeste.example'),
  (123, 123, 'Fretamento Oeste Transporte de Passageiros Ltda', 'Fretamento Oeste', '22.567.890/0001-50', 'J', 1, 'Rua Carlos Gomes', '780', 'Centro', '85801-120', 'Cascavel', 'PR', '(45) 3224-4000', 'fretamento@fretoeste.example'),
  (301, 301, 'Supermercado Bom Preço Londrina Ltda', 'Bom Preço', '23.678.901/0001-32', 'J', 1, 'Avenida Tiradentes', '2500', 'Jardim Shangri-lá', '86070-000', 'Londrina', 'PR', '(43) 3339-1000', 'compras@bompreco.example'),
  (302, 302, 'Açougue e Mercearia São Jorge Ltda', 'São Jorge', '24.789.012/0001-05', 'J', 1, 'Rua Souza Naves', '3110', 'Centro', '85810-070', 'Cascavel', 'PR', '(45) 3225-1212', 'saojorge@example.com'),
  (303, 303, 'Distribuidora de Carnes Litoral Ltda', 'Carnes Litoral', '25.890.123/0001-76', 'J', 1, 'Avenida Ayrton Senna da Silva', '1500', 'Jardim Guaraituba', '83203-000', 'Paranaguá', 'PR', '(41) 3423-5500', 'compras@carneslitoral.example'),
  (304, 304, 'Casa de Carnes Campo Grande Ltda', 'Casa de Carnes CG', '26.901.234/0001-01', 'J', 1, 'Rua 14 de Julho', '2440', 'Centro', '79002-000', 'Campo Grande', 'MS', '(67) 3324-7070', 'compras@carnescg.example'),
  (305, 305, 'Restaurante Sabor do Sul Ltda', 'Sabor do Sul', '27.012.345/0001-11', 'J', 1, 'Avenida Beira-Mar Norte', '3000', 'Centro', '88015-000', 'Florianópolis', 'SC', '(48) 3224-8080', 'compras@sabordosul.example'),
  (306, 306, 'Churrascaria Querência Ltda', 'Querência', '28.123.456/0001-68', 'J', 1, 'Avenida do CPA', '1800', 'Centro Político Administrativo', '78049-000', 'Cuiabá', 'MT', '(65) 3644-3030', 'compras@querencia.example'),
  (201, 201, 'Usuário Demonstração', NULL, '987.654.321-00', 'F', 1, 'Rodovia PR-317', 'km 12',
   'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000', 'demo@frigodemo.example'),
  (202, 202, 'Administrador do Sistema', NULL, '111.444.777-35', 'F', 1, 'Rodovia PR-317', 'km 12',
   'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000', 'admin@frigodemo.example');
UPDATE xelpa_ven.entidade SET simples_nacional = 0, regime_especial = 0, codigo_pais = 55;
UPDATE xelpa_ven.entidade SET simples_nacional = 1 WHERE id_entidade IN (103, 114, 302);

-- Suppliers (Insumos Antigos is inactive).
INSERT INTO xelpa_mat.fornecedor
  (codigo_fornecedor, razao_social, nome_fantasia, cgc, uf, endereco, situacao, id_entidade, tipo_pessoa)
VALUES
  (101, 'Agropecuária Boa Vista Ltda', 'Boa Vista', '44555666000181', 'PR', 'Estrada Boa Vista, s/n', 'A', 101, 'J'),
  (102, 'Embalagens Paraná S.A.', 'Embalapar', '77888999000181', 'PR', 'Rua das Indústrias, 250', 'A', 102, 'J'),
  (103, 'Transportadora Rota Sul Ltda', 'Rota Sul', '12345001000157', 'PR', 'Avenida Brasil, 3200', 'A', 103, 'J'),
  (104, 'João Carlos Pereira', 'Sítio Pereira', '12345678909', 'PR', 'Linha São Pedro, s/n', 'A', 104, 'F'),
  (105, 'Insumos Antigos Ltda', 'Insumos Antigos', '98765002000176', 'PR', 'Rua Velha, 10', 'I', 105, 'J'),
  (106, 'Salinas Potiguar Comércio de Sal Ltda', 'Salinas Potiguar', '08123456000150', 'RN', 'Rodovia BR-304, km 35', 'A', 106, 'J'),
  (107, 'Papelão Ondulado Serra Gaúcha Ltda', 'Ondulados Serra', '09234567000105', 'RS', 'Rua Pedro Tomasi, 1820', 'A', 107, 'J'),
  (108, 'Química Higienizadora Campinas Ltda', 'Química Campinas', '10345678000160', 'SP', 'Avenida John Boyd Dunlop, 4100', 'A', 108, 'J'),
  (109, 'Distribuidora de EPI Oeste Paranaense Ltda', 'EPI Oeste', '11456789000106', 'PR', 'Rua Paraná, 2145', 'A', 109, 'J'),
  (110, 'Auto Posto Trevo de Toledo Ltda', 'Posto Trevo', '12567890000105', 'PR', 'Rodovia PR-317, km 3', 'A', 110, 'J'),
  (111, 'Frigotrans Logística Frigorificada Ltda', 'Frigotrans', '13678901000189', 'SC', 'Rua Barão do Rio Branco, 900', 'A', 111, 'J'),
  (112, 'Expresso Pantanal Transportes Ltda', 'Expresso Pantanal', '14789012000151', 'MS', 'Avenida Costa e Silva, 5300', 'A', 112, 'J'),
  (113, 'Refrigeração Polar Manutenção Industrial Ltda', 'Refrigeração Polar', '15890123000112', 'PR', 'Avenida Colombo, 7400', 'A', 113, 'J'),
  (114, 'Higiliza Serviços de Limpeza Industrial Ltda', 'Higiliza', '16901234000140', 'PR', 'Rua Recife, 1560', 'A', 114, 'J'),
  (115, 'Máquinas Frigoríficas do Sul Ltda', 'MaqFrig Sul', '17012345000168', 'RS', 'Avenida Presidente Vargas, 3950', 'A', 115, 'J'),
  (116, 'Empilhadeiras Paulista Comércio Ltda', 'Empilhadeiras Paulista', '18123456000104', 'SP', 'Avenida Marginal do Tietê, 1200', 'A', 116, 'J'),
  (117, 'Maria Aparecida dos Santos', 'Sítio Santa Maria', '23456789092', 'PR', 'Estrada Linha Guarani, s/n', 'A', 117, 'F'),
  (118, 'Antônio Ferreira Lima', 'Fazenda Três Marias', '34567890175', 'MS', 'Rodovia MS-156, km 22', 'A', 118, 'F'),
  (119, 'José Roberto de Oliveira', 'Fazenda Boa Esperança', '45678901249', 'MS', 'Estrada do Porto Caiuá, s/n', 'A', 119, 'F'),
  (120, 'Pecuária Santa Fé Ltda', 'Santa Fé', '19234567000150', 'MS', 'Rodovia BR-163, km 410', 'A', 120, 'J'),
  (121, 'Condimentos e Aditivos Goiás Ltda', 'Condimentos Goiás', '20345678000113', 'GO', 'Avenida Anhanguera, 11200', 'A', 121, 'J'),
  (122, 'Lenha e Biomassa Oeste Ltda', 'Biomassa Oeste', '21456789000160', 'PR', 'Estrada Municipal Toledo-Ouro Preto, km 8', 'A', 122, 'J'),
  (123, 'Fretamento Oeste Transporte de Passageiros Ltda', 'Fretamento Oeste', '22567890000150', 'PR', 'Rua Carlos Gomes, 780', 'A', 123, 'J');
UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'U', natureza_estabelecimento = 0;

-- Carriers (the CT-e issuers).
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, cidade, uf, id_entidade)
SELECT f.codigo_fornecedor, f.razao_social, f.cgc, e.cidade, f.uf, f.id_entidade
  FROM xelpa_mat.fornecedor f
  JOIN xelpa_ven.entidade e ON e.id_entidade = f.id_entidade
 WHERE f.codigo_fornecedor IN (103, 111, 112);

-- Rural producers and their properties (the cattle invoices name the property).
INSERT INTO xelpa_pec.pecuarista (id_pecuarista, id_entidade, possui_cnpj, cpf_cnpj, destaca_funrural)
SELECT f.codigo_fornecedor, f.id_entidade, 0, f.cgc, 1
  FROM xelpa_mat.fornecedor f
 WHERE f.codigo_fornecedor IN (104, 117, 118, 119);
INSERT INTO xelpa_pec.propriedade_rural
  (id_propriedade_rural, id_pecuarista, id_entidade, descricao, inscricao_produtor, cep, endereco, numero, bairro)
SELECT p.id_pecuarista, p.id_pecuarista, p.id_entidade, e.fantasia, lpad((p.id_pecuarista * 7919)::text, 10, '0'),
       e.cep, e.endereco, e.numero, e.bairro
  FROM xelpa_pec.pecuarista p
  JOIN xelpa_ven.entidade e ON e.id_entidade = p.id_entidade;

-- Clients (the parties of sales returns).
INSERT INTO xelpa_fin.cliente
  (codigo_cliente, razao_social, nome_fantazia, cgc, tipo_pessoa, id_entidade, endereco, numero, bairro, cidade,
   codigo_cidade, cep, uf, fone, e_mail)
VALUES
  (301, 'Supermercado Bom Preço Londrina Ltda', 'Bom Preço', '23678901000132', 'J', 301, 'Avenida Tiradentes', '2500', 'Jardim Shangri-lá', 'Londrina', 4113700, '86070-000', 'PR', '(43) 3339-1000', 'compras@bompreco.example'),
  (302, 'Açougue e Mercearia São Jorge Ltda', 'São Jorge', '24789012000105', 'J', 302, 'Rua Souza Naves', '3110', 'Centro', 'Cascavel', 4104808, '85810-070', 'PR', '(45) 3225-1212', 'saojorge@example.com'),
  (303, 'Distribuidora de Carnes Litoral Ltda', 'Carnes Litoral', '25890123000176', 'J', 303, 'Avenida Ayrton Senna da Silva', '1500', 'Jardim Guaraituba', 'Paranaguá', 4118204, '83203-000', 'PR', '(41) 3423-5500', 'compras@carneslitoral.example'),
  (304, 'Casa de Carnes Campo Grande Ltda', 'Casa de Carnes CG', '26901234000101', 'J', 304, 'Rua 14 de Julho', '2440', 'Centro', 'Campo Grande', 5002704, '79002-000', 'MS', '(67) 3324-7070', 'compras@carnescg.example'),
  (305, 'Restaurante Sabor do Sul Ltda', 'Sabor do Sul', '27012345000111', 'J', 305, 'Avenida Beira-Mar Norte', '3000', 'Centro', 'Florianópolis', 4205407, '88015-000', 'SC', '(48) 3224-8080', 'compras@sabordosul.example'),
  (306, 'Churrascaria Querência Ltda', 'Querência', '28123456000168', 'J', 306, 'Avenida do CPA', '1800', 'Centro Político Administrativo', 'Cuiabá', 5103403, '78049-000', 'MT', '(65) 3644-3030', 'compras@querencia.example');
UPDATE xelpa_fin.cliente SET consumidor_final = 0, orgao_publico = 0;
