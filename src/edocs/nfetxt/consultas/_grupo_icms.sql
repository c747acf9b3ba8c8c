       CASE S.ICMS WHEN '00' THEN '02' WHEN '10' THEN '03' WHEN '20' THEN '04' WHEN '30' THEN '05'
                   WHEN '40' THEN '06' WHEN '51' THEN '07' WHEN '60' THEN '08' WHEN '70' THEN '09'
                   WHEN '90' THEN '10' ELSE '06' END TAG_N,
       '0' orig,
       S.ICMS CST,
